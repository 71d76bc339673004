// The modal sheet answers the tag of the button pressed: run (waiting in a local loop)
// and begun (answering through a function), with synthetic clicks, on a document
// window and without one; closing it through the window manager answers 0.

#include <tests/ZVAppKit/Controllers/TestForms.h>

#include <ZVAppKit/Controllers/ZVModalSheet.h>

#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tftest;

namespace {

// The platform buttons inside a widget (they have no meta-object of their own, so a
// Qt cast cannot tell them apart).
std::vector<platform::Button*> buttonsOf(QWidget* widget)
{
    std::vector<platform::Button*> buttons;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (auto* button = dynamic_cast<platform::Button*>(child))
            buttons.push_back(button);
    return buttons;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

class ModalSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestForms();
        document.setWindowTitle(QStringLiteral("Untitled"));
        document.makeKeyAndOrderFront();
    }
    platform::Window document{platform::Rect(100, 100, 600, 400), platform::TitledWindowMask};
};

TEST_F(ModalSheetTest, RunAnswersTheTagOfTheButtonPressed)
{
    for (int pressed : {1, 2}) {
        SCOPED_TRACE(pressed);
        QuestionSheet sheet(kQuestionSheet);
        bool wasSheet = false;
        QTimer::singleShot(0, [&] {
            wasSheet = sheet._window->isVisible() && sheet._window->parentWindow() == &document
                       && sheet._window->windowModality() == Qt::WindowModal;
            click(pressed == 1 ? sheet._first : sheet._second);
        });
        EXPECT_EQ(sheet.runWithMainWindow(&document), pressed);
        EXPECT_TRUE(wasSheet);
        EXPECT_FALSE(sheet._window->isVisible());
        sheet.close();
    }
}

TEST_F(ModalSheetTest, TheClassOperationRunsAndFreesItsOwnKind)
{
    // Windows that earlier tests of this program left (shared panels keep theirs) are not
    // the sheet's.
    const QWidgetList before = QApplication::topLevelWidgets();
    QTimer::singleShot(0, [&before] {
        // The only new visible window is the question sheet: find its second button by its tag.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w))
                for (auto* b : buttonsOf(w))
                    if (b->tag() == 2)
                        click(b);
    });
    EXPECT_EQ(ZVModalSheet::runModalSheetWithNibName<QuestionSheet>(kQuestionSheet, &document), 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            EXPECT_TRUE(buttonsOf(w).empty()) << "the sheet was freed";
}

TEST_F(ModalSheetTest, BeginAnswersThroughTheHandler)
{
    QuestionSheet sheet(kQuestionSheet);
    std::vector<std::int64_t> codes;
    sheet.beginWithMainWindow(&document, [&](std::int64_t code) { codes.push_back(code); });
    ASSERT_TRUE(sheet._window->isVisible());
    EXPECT_TRUE(codes.empty());
    tftest::saveScreenshot(sheet._window->grab().toImage(), QStringLiteral("ui-modal-sheet"));
    click(sheet._first);
    EXPECT_EQ(codes, std::vector<std::int64_t>{1});
    EXPECT_FALSE(sheet._window->isVisible());

    // Closed through the window manager: 0, no button's tag.
    sheet.beginWithMainWindow(&document, [&](std::int64_t code) { codes.push_back(code); });
    sheet._window->close();
    EXPECT_EQ(codes, (std::vector<std::int64_t>{1, 0}));
    QTimer::singleShot(0, [&] { sheet._window->close(); });
    EXPECT_EQ(sheet.runWithMainWindow(&document), 0);
}

TEST_F(ModalSheetTest, WithoutAWindowTheSheetRunsOnItsOwn)
{
    QuestionSheet sheet(kQuestionSheet);
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, [&] {
        modality = sheet._window->windowModality();
        click(sheet._second);
    });
    EXPECT_EQ(sheet.runWithMainWindow(nullptr), 2);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(sheet._window->parentWindow(), nullptr);
}

}  // namespace

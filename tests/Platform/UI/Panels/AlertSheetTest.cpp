// The alert sheet: window-modal, begun without waiting, answering the button pressed by
// its place (first, second, third), Escape answering the cancel button, the critical
// style's icon.

#include <Platform/UI/Panels/AlertSheet.h>

#include <Platform/UI/Windows/Window.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::AlertSheet;

// Drives alert sheets through the Qt message box behind them. Each test sets up an alert, begins
// it on the fixture's window with a callback that records the response, then clicks a button or
// sends a key and compares what was recorded. Callbacks capture locals by reference, so a sheet
// has to be answered before those locals go out of scope. Buttons are looked up by exact title,
// with null for no match, so a caller checks the result before clicking.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

class AlertSheetTest : public ::testing::Test {
protected:
    void SetUp() override { window.makeKeyAndOrderFront(); }
    platform::Window window{platform::Rect(100, 100, 600, 400), platform::TitledWindowMask};
};

TEST_F(AlertSheetTest, TheAnswerIsTheButtonPressed)
{
    const QStringList titles{"Save", "Don't Save", "Cancel"};
    // Each pass builds a fresh alert, so no answer carries over. The expected code is the first
    // return code plus the index: pressing "Cancel", index 2, must answer AlertFirstButtonReturn +
    // 2.
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        auto alert = AlertSheet::alert();
        alert->setMessageText(QStringLiteral("Do you want to save the changes?"));
        alert->setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
        for (const QString& title : titles)
            alert->addButtonWithTitle(title);
        // A vector rather than a single int, so the comparison below also fails if the callback
        // runs twice.
        std::vector<int> answers;
        alert->beginSheetModalForWindow(&window, [&](int response) { answers.push_back(response); });
        ASSERT_TRUE(alert->isOpen());
        QMessageBox* box = alert->messageBox();
        EXPECT_TRUE(answers.empty()) << "no nested loop";
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        QAbstractButton* button = buttonTitled(box, titles[pressed]);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(answers, std::vector<int>{platform::AlertFirstButtonReturn + pressed});
        EXPECT_FALSE(alert->isOpen());
    }
}

TEST_F(AlertSheetTest, EscapeAnswersTheCancelButton)
{
    auto alert = AlertSheet::alert();
    alert->setMessageText(QStringLiteral("Replace?"));
    alert->addButtonWithTitle(QStringLiteral("Replace"));
    // The returned value is the code this button will answer with; as the second button added it
    // must equal AlertSecondButtonReturn.
    const int cancel = alert->addButtonWithTitle(QStringLiteral("Cancel"));
    int answer = -1;
    alert->beginSheetModalForWindow(&window, [&](int response) { answer = response; });
    QTest::keyClick(alert->messageBox(), Qt::Key_Escape);
    EXPECT_EQ(answer, cancel);
    EXPECT_EQ(cancel, platform::AlertSecondButtonReturn);
}

TEST_F(AlertSheetTest, ACriticalAlertShowsItsTitleMessageAndButton)
{
    auto alert = AlertSheet::alertWithMessage(QStringLiteral("The page is too large"),
                                              QStringLiteral("Try making the page smaller."), QString(),
                                              AlertSheet::Style::Critical);
    int answer = -1;
    alert->beginSheetModalForWindow(&window, [&](int response) { answer = response; });
    QMessageBox* box = alert->messageBox();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QStringLiteral("The page is too large"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Try making the page smaller."));
    // No button was added by the test, yet exactly one is expected. The check is fatal because the
    // lines below index the list.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
    box->buttons()[0]->click();
    EXPECT_EQ(answer, platform::AlertFirstButtonReturn);
}

}  // namespace

// The chooser window: the recents pop-up, delete and reveal for the user's own
// templates, opening a template (and failing to), and its screenshot.

#include <tests/Application/UI/Chooser/ChooserTestSupport.h>

#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>
#include <Application/UI/Chooser/TemplateViewController.h>
#include <Application/UI/Chooser/TemplateWindowController.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Core/Error.h>
#include <Platform/Core/Timers/ManualClock.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

using namespace choosertest;

namespace {

// Owns the chooser under test and the helpers that drive it. A test calls makeChooser() before
// select(), recentTitles() or openAlert(), which use chooser; templates and recent files it should
// list from the start are made before that.
class TemplateChooserTest : public ChooserTest {
protected:
    void TearDown() override
    {
        // Both hooks are static and may hold lambdas that refer to a test's locals, so they are
        // cleared before the next test could call them. The chooser goes before the base TearDown
        // takes away the windows and the environment.
        TemplateWindowController::setPackageRemover({});
        platform::Workspace::setFileRevealer({});
        chooser.reset();
        ChooserTest::TearDown();
    }
    // Replaces any earlier chooser. The new one is built before the old one is destroyed, so a
    // test that must not have two at once resets chooser first.
    TemplateWindowController& makeChooser()
    {
        chooser = std::make_unique<TemplateWindowController>();
        chooser->window();
        return *chooser;
    }
    // Selects the first template of the row.
    void select(const QString& row, std::size_t item = 0)
    {
        // The row comes first, because item counts within the templates of the row then shown.
        TemplateViewController& view = *chooser->viewController();
        view.selectCollectionAtIndex(view.indexOfCollectionNamed(row));
        view.templateBrowser()->selectItemAtIndex(item);
    }
    // Turns the menu into strings: a separator reads "-", and a disabled item ends in " (off)".
    QStringList recentTitles() const
    {
        QStringList titles;
        for (QAction* item : chooser->recentsMenu()->actions())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isEnabled() ? "" : " (off)"));
        return titles;
    }
    // Makes an empty file and notes it as the newest recent document. Nothing here rebuilds the
    // menu, so a test that already has a chooser calls _buildRecentsMenu() afterwards.
    QString recentFile(const QString& folder, const QString& name)
    {
        const QString path = in(folder + QLatin1Char('/') + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        windows->recentDocuments().noteNewRecentDocumentURL(QUrl::fromLocalFile(path));
        return path;
    }
    // Finds a visible message box among the top-level widgets, then among the children of the
    // chooser's window. Hidden boxes are skipped, so an alert already dismissed is not found
    // again; null means none is open.
    QMessageBox* openAlert() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        for (auto* box : chooser->window()->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // The text must match exactly. It returns right after the click, since the click may close the
    // box whose buttons the loop is walking.
    static void press(QMessageBox* box, const QString& title)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    std::unique_ptr<TemplateWindowController> chooser;
};

}  // namespace

TEST_F(TemplateChooserTest, RecentDocumentsSharingANameShowTheirPaths)
{
    useOwnResources();
    // Oldest first: the list shows the newest first.
    const QString b = recentFile(QStringLiteral("d4"), QStringLiteral("b.tfarc"));
    // The files are noted in the order b, a1, a2, so the menu reads a2, a1, b. The two named "a"
    // get their paths, while "b" is unique and shows its name without the extension.
    const QString a1 = recentFile(QStringLiteral("d1"), QStringLiteral("a.tfarc"));
    const QString a2 = recentFile(QStringLiteral("d2"), QStringLiteral("a.tfarc"));
    makeChooser();
    EXPECT_EQ(recentTitles(), (QStringList{"a - " + a2, "a - " + a1, "b", "-", "Clear Menu"}));

    // A third "a": every "a" shows its path, not only the first two.
    const QString a3 = recentFile(QStringLiteral("d3"), QStringLiteral("a.tfarc"));
    chooser->_buildRecentsMenu();
    EXPECT_EQ(recentTitles(), (QStringList{"a - " + a3, "a - " + a2, "a - " + a1, "b", "-", "Clear Menu"}));
    EXPECT_EQ(chooser->recentsMenu()->actions().front()->data().toUrl(), QUrl::fromLocalFile(a3));

    chooser->clearRecentsMenu();
    EXPECT_EQ(recentTitles(), (QStringList{"-", "Clear Menu (off)"}));
    EXPECT_TRUE(windows->recentDocuments().recentDocumentURLs().isEmpty());
}

TEST_F(TemplateChooserTest, DeleteAndRevealOnlyForTheUsersTemplates)
{
    // The bundled resources stay in place here, as the Comics and Scripts rows come from them.
    const QString mine = makeTemplate(userFolder(), QStringLiteral("Mine"));
    makeChooser();
    std::vector<QList<QUrl>> revealed;
    platform::Workspace::setFileRevealer([&](const QList<QUrl>& urls) {
        revealed.push_back(urls);
        return true;
    });
    struct Case {
        const char* row;
        bool user;
    };
    // showInFinder() is called for all three rows, even where validation refuses it, so the single
    // reveal checked below shows that the method itself leaves bundled templates alone.
    for (const Case& c : {Case{"Comics", false}, Case{"Scripts", false}, Case{"My Templates", true}}) {
        SCOPED_TRACE(c.row);
        select(QString::fromLatin1(c.row));
        ASSERT_FALSE(chooser->viewController()->selectedPath().isNull());
        EXPECT_EQ(chooser->selectedTemplateIsUserTemplate(), c.user);
        for (const char* command : {"deleteTemplate:", "showInFinder:"}) {
            platform::UserInterfaceItem item(QString::fromLatin1(command), 0, QString(), platform::ControlState::Off);
            EXPECT_EQ(chooser->validateUserInterfaceItem(item), c.user) << command;
        }
        chooser->showInFinder();
    }
    // Only the user's template was handed over, as the package's URL.
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0], QList<QUrl>{QUrl::fromLocalFile(mine)});
}

TEST_F(TemplateChooserTest, DeletingAsksAndAFailureShowsTheErrorAndKeepsTheList)
{
    useOwnResources();
    // Made before the chooser so that the reload timer runs on it: the list then refreshes when
    // the test advances the clock, not as real time passes.
    platform::ManualClock clock;
    const QString mine = makeTemplate(userFolder(), QStringLiteral("Mine"));
    makeTemplate(userFolder(), QStringLiteral("Other"));
    makeChooser();
    ASSERT_TRUE(showOnScreen(*chooser->window(), "Display1"));
    std::vector<QString> removed;
    // Captured by reference, so setting it to false later makes the same remover delete for real.
    bool fail = true;
    // Notes each path it is asked to remove, so an empty list proves that nothing was tried. On
    // failure it fills in the error and returns false; the error's description is the text the
    // alert shows.
    TemplateWindowController::setPackageRemover([&](const QString& path, platform::Error* error) {
        removed.push_back(path);
        if (!fail)
            return QDir(path).removeRecursively();
        platform::setError(error, platform::Error(QStringLiteral("NSCocoaErrorDomain"), 513,
                                                  {{platform::NSLocalizedDescriptionKey, QStringLiteral("“Mine” is locked.")}}));
        return false;
    });
    select(QStringLiteral("Misc"));
    ASSERT_EQ(chooser->viewController()->selectedPath(), mine);

    chooser->deleteTemplate();
    QMessageBox* question = openAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Are you sure you want to delete this template?"));
    press(question, QStringLiteral("Cancel"));
    EXPECT_TRUE(removed.empty());

    chooser->deleteTemplate();
    ASSERT_TRUE(openAlert());
    press(openAlert(), QStringLiteral("Delete"));
    // Lets the event loop run, so that the failure's alert can follow the question.
    QTest::qWait(20);
    EXPECT_EQ(removed, std::vector<QString>{mine});
    QMessageBox* failure = openAlert();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("“Mine” is locked."));
    // Pressed by its own text, so the test does not depend on how that button is labelled.
    press(failure, failure->buttons().front()->text());
    EXPECT_EQ(titlesIn(*chooser->viewController(), QStringLiteral("Misc")), (QStringList{"Mine", "Other"}));

    // A delete that works: the watcher brings the list up to date.
    fail = false;
    // "Mine" is still selected after the failure, so no new select() is needed.
    chooser->deleteTemplate();
    press(openAlert(), QStringLiteral("Delete"));
    processEventsUntilQuiet(400);
    // The wait above is real time, for the watcher's notice to arrive; this is manual time, just
    // past the two-second reload delay.
    clock.advance(2.01);
    EXPECT_EQ(titlesIn(*chooser->viewController(), QStringLiteral("Misc")), QStringList{"Other"});
}

TEST_F(TemplateChooserTest, DoubleClickingTheBlankTemplateOpensAnUntitledComicAndHidesTheChooser)
{
    makeChooser();
    ASSERT_TRUE(showOnScreen(*chooser->window(), "Display1"));
    TemplateViewController& view = *chooser->viewController();
    view.selectCollectionAtIndex(view.indexOfCollectionNamed(QStringLiteral("Blank")));
    ASSERT_EQ(QFileInfo(view.selectedPath()).fileName(), QStringLiteral("Blank (with Styles).tftemplate"));
    // Return in the grid sends its double action, as a double click does.
    view.templateBrowser()->setFocus();
    QTest::keyClick(view.templateBrowser(), Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_EQ(windows->documentResponders().size(), 1u);
    auto document = std::dynamic_pointer_cast<DodudDocument>(windows->documentResponders().front()->document());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->fileURL().isEmpty());
    ASSERT_TRUE(document->dodud());
    EXPECT_EQ(document->dodud()->pages().size(), 1);
    EXPECT_FALSE(chooser->window()->isVisible());
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(TemplateChooserTest, ATemplateThatFailsToOpenStaysListedAndItsErrorIsShown)
{
    useOwnResources();
    makeTemplate(userFolder(), QStringLiteral("Damaged"));   // its index is no comic
    makeChooser();
    ASSERT_TRUE(showOnScreen(*chooser->window(), "Display1"));
    select(QStringLiteral("Misc"));
    chooser->open();
    EXPECT_TRUE(windows->documentResponders().empty());
    // The error goes to the collecting presenter that SetUp installed, and it is reported once.
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_TRUE(chooser->window()->isVisible());
    EXPECT_EQ(titlesIn(*chooser->viewController(), QStringLiteral("Misc")), QStringList{"Damaged"});
}

TEST_F(TemplateChooserTest, ZoomTakesHalfTheScreensWidth)
{
    makeChooser();
    ASSERT_TRUE(showOnScreen(*chooser->window(), "Display1"));
    // The proposed x and height are kept and the width of 300 is ignored: on a screen 1920 wide
    // the result is 960. Dividing by 2.0 keeps the half of an odd width, so 1365 gives 682.5.
    const platform::Rect frame = chooser->windowWillUseStandardFrame(platform::Rect(10, 20, 300, 400));
    EXPECT_EQ(frame.origin.x, 10);
    EXPECT_EQ(frame.size.height, 400);
    EXPECT_EQ(frame.size.width, chooser->window()->screen()->geometry().width() / 2.0);
}

TEST_F(TemplateChooserTest, Screenshots)
{
    // Gives the recents pop-up an entry; it is noted before the chooser builds its menu.
    recentFile(QStringLiteral("comics"), QStringLiteral("Moon Patrol.tfarc"));
    for (const char* screen : {"Display1", "Display2"}) {
        makeChooser();
        chooser->window()->resize(900, 600);
        ASSERT_TRUE(showOnScreen(*chooser->window(), screen));
        // Chosen outright, since the row chosen last is remembered in the defaults.
        chooser->viewController()->selectCollectionAtIndex(0);
        QTest::qWait(50);
        const QImage image = chooser->window()->grab().toImage();
        const int ratio = int(image.devicePixelRatio());
        EXPECT_TRUE(image.save(tftest::testOutputPath(QStringLiteral("shell/chooser@%1x.png").arg(ratio))));
        chooser.reset();
    }
}

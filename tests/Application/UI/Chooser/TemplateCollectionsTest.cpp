// The chooser's rows from fixture folders and from the bundled resources, and the live
// reload over real inotify with the reload timer on a manual clock.

#include <tests/Application/UI/Chooser/ChooserTestSupport.h>

#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>
#include <Application/UI/Chooser/TemplateViewController.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Core/Timers/ManualClock.h>

#include <QSet>

using namespace choosertest;

namespace {

class TemplateCollectionsTest : public ChooserTest {};

}  // namespace

TEST_F(TemplateCollectionsTest, RowsFromTheUsersAndTheComputersFolders)
{
    useOwnResources();
    const QDir user(userFolder());
    // "Empty" gets no template below, and the expected rows leave it out.
    for (const char* folder : {"Sub", "Classic", "Zeta", "Scripts Only", "Empty"})
        user.mkpath(QString::fromLatin1(folder));
    makeTemplate(user.filePath(QStringLiteral("Sub")), QStringLiteral("Two Panels"));
    makeTemplate(user.filePath(QStringLiteral("Sub")), QStringLiteral("One Panel"));
    makeTemplate(user.filePath(QStringLiteral("Classic")), QStringLiteral("Old Style"));
    makeTemplate(user.filePath(QStringLiteral("Zeta")), QStringLiteral("Zed"));
    makeTemplate(user.filePath(QStringLiteral("Scripts Only")), QStringLiteral("Screenplay"), Kind::Script);
    makeTemplate(user.path(), QStringLiteral("Loose"));
    makeTemplate(user.path(), QStringLiteral("Loose Script"), Kind::Script);
    // A package without a thumbnail is not listed, so it adds to no count below.
    makeTemplate(user.path(), QStringLiteral("No Preview"), Kind::NoPreview);
    makeTemplate(computerFolder(), QStringLiteral("Shared"));

    struct Case {
        bool showsScripts;
        QStringList rows;
    };
    // The counts add up: with scripts, My Templates is 1 + 2 + 1 + 1 + 2 = 7, and All is that plus
    // the one shared template, 8. Without them the Scripts Only row goes, leaving 6 and 7. Classic
    // stands after Zeta, so the folder rows are not simply alphabetical.
    const Case cases[] = {
        {true, {"All:8", "My Templates:7", "Scripts Only:1", "Sub:2", "Zeta:1", "Classic:1", "Misc:2", "Shared Templates:1", "Misc:1"}},
        // Script-only templates are left only under "Misc".
        {false, {"All:7", "My Templates:6", "Sub:2", "Zeta:1", "Classic:1", "Misc:2", "Shared Templates:1", "Misc:1"}},
    };
    // One controller serves both cases, so setShowsScripts() has to rebuild the rows. It is left
    // with scripts off, and the checks after the loop count on that.
    TemplateViewController controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showsScripts);
        controller.setShowsScripts(c.showsScripts);
        EXPECT_EQ(rowsOf(controller), c.rows);
    }
    EXPECT_EQ(titlesIn(controller, QStringLiteral("Sub")), (QStringList{"One Panel", "Two Panels"}));
    // File names sort with their extensions: "Loose Script.tftemplate" before "Loose.tftemplate".
    EXPECT_EQ(titlesIn(controller, QStringLiteral("Misc")), (QStringList{"Loose Script", "Loose"}));
    // The category lists its rows' templates in row order: Sub, Zeta, Classic, then Misc.
    EXPECT_EQ(titlesIn(controller, QStringLiteral("My Templates")),
              (QStringList{"One Panel", "Two Panels", "Zed", "Old Style", "Loose Script", "Loose"}));
    // The first row is selected with its first template; categories read as headings.
    EXPECT_EQ(controller.selectedCollection()->name(), QStringLiteral("All"));
    EXPECT_TRUE(controller.selectedCollection()->categoryCollection());
    EXPECT_EQ(controller.selectedCollection()->displayName(), QStringLiteral("  All"));
    // A row below a category is indented by a tab, a category by two spaces.
    EXPECT_EQ(controller.templateCollections()[2]->displayName(), QStringLiteral("\tSub"));
    EXPECT_EQ(QFileInfo(controller.selectedPath()).fileName(), QStringLiteral("One Panel.tftemplate"));
    EXPECT_EQ(controller.categories()->count(), 8);
    EXPECT_TRUE(controller.categories()->item(0)->font().bold());

    // The row chosen last is chosen again by the next browser.
    controller.selectCollectionAtIndex(3);
    // The default holds the row's index, not its name. Row 3 is Zeta here, with scripts off; the
    // next controller starts with scripts shown, where Scripts Only pushes Sub down to row 3.
    EXPECT_EQ(defaults->integerForKey(TFLastTemplateCollectionSelectedKey), 3);
    TemplateViewController next;
    EXPECT_EQ(next.categories()->currentRow(), 3);
    EXPECT_EQ(next.selectedCollection()->name(), QStringLiteral("Sub"));
}

TEST_F(TemplateCollectionsTest, TheBundledComicsAndTheirAllRow)
{
    TemplateViewController controller;
    const QStringList comics = titlesIn(controller, QStringLiteral("Comics"));
    EXPECT_TRUE(comics.contains(QStringLiteral("Blank (with Styles)")));
    EXPECT_GE(comics.size(), 4);   // the blank one and the authored ones
    const QStringList scripts = titlesIn(controller, QStringLiteral("Scripts"));
    EXPECT_FALSE(scripts.isEmpty());
    const auto& all = controller.templateCollections().front();
    EXPECT_EQ(all->name(), QStringLiteral("All"));
    // Every template once.
    QSet<QString> paths;
    // Category rows repeat the templates of the rows beneath them, so they are left out. A path
    // found in two rows would add once to the set and twice to listed, say 4 against 5, and fail
    // the comparison.
    std::size_t listed = 0;
    for (const auto& collection : controller.templateCollections())
        if (!collection->categoryCollection())
            for (const auto& item : collection->templates()) {
                paths.insert(item->path());
                ++listed;
            }
    EXPECT_EQ(std::size_t(paths.size()), listed);
    EXPECT_EQ(all->countOfTemplates(), listed);
    for (const auto& collection : controller.templateCollections())
        for (const auto& item : collection->templates())
            EXPECT_FALSE(item->imageRepresentation() == nullptr) << item->title().toStdString();
}

TEST_F(TemplateCollectionsTest, ABurstOfCopiesGivesOneReloadTwoSecondsAfterTheLast)
{
    useOwnResources();
    platform::ManualClock clock;
    TemplateViewController controller;
    int reloads = 0;
    controller.reloadHandlers().add([&] { ++reloads; });
    // The packages are built outside the user's template folder and then renamed into it, so each
    // arrives complete and in one step instead of as a stream of folders and files.
    const QString staging = in(QStringLiteral("staging"));
    for (int i = 0; i < 10; ++i)
        makeTemplate(staging, QStringLiteral("Copy %1").arg(i));
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Copy %1.tftemplate").arg(i);
        ASSERT_EQ(::rename(QFile::encodeName(QDir(staging).filePath(name)).constData(),
                           QFile::encodeName(QDir(userFolder()).filePath(name)).constData()), 0);
    }
    processEventsUntilQuiet(400);   // the watcher's news reach the main thread
    EXPECT_EQ(reloads, 0);
    // The manual clock stood still during the real wait. At 1.99 s nothing has reloaded, at 2.01 s
    // the burst gives its one reload, and 10 s more bring no second one.
    clock.advance(1.99);
    EXPECT_EQ(reloads, 0);
    clock.advance(0.02);
    EXPECT_EQ(reloads, 1);
    clock.advance(10);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(titlesIn(controller, QStringLiteral("Misc")).size(), 10);
}

TEST_F(TemplateCollectionsTest, ATemplateSavedByTheTemplateWriterAppearsInMyTemplates)
{
    useOwnResources();
    platform::ManualClock clock;
    TemplateViewController controller;
    // With no templates of the user's, the category has no row at all; the save has to bring it
    // in.
    EXPECT_EQ(controller.indexOfCollectionNamed(QStringLiteral("My Templates")), -1);
    auto document = documentWith(2);
    answers = {1};   // "Save Anyway" for the comic's edited styles
    // The callback plays the save dialog: it takes the folder it is offered and answers with the
    // path to write.
    ASSERT_TRUE(document->saveAsTemplate([](const QString& folder, const QString&) {
        return QDir(folder).filePath(QStringLiteral("Chapter Opener.tftemplate"));
    }));
    // Real time for the watcher comes first, then manual time past the reload delay; in the other
    // order the timer would not yet be running when the clock moves.
    processEventsUntilQuiet(400);
    clock.advance(2.01);
    EXPECT_EQ(titlesIn(controller, QStringLiteral("My Templates")), QStringList{"Chapter Opener"});
}

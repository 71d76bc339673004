// The file panel as a window-modal sheet: begun without waiting (a timer of the caller's
// loop fires while it is open), answered through its dialog; an answered save panel
// gives the path and its folder, a cancelled one the folder it was left in; allowed
// extensions are added to a name without one; a panel freed with its window answers
// Cancel once.

#include <Platform/UI/Panels/FilePanel.h>

#include <Platform/UI/Windows/Window.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::FilePanel;

// Runs file panels against a real temporary folder, acting on the Qt dialog in place of a user. A
// panel is configured first, then begun with a completion callback, and only then is its dialog
// fetched and accepted or rejected; the Result handed to the callback is what the tests compare.
// The folder a panel was left in carries over to later panels, so tests that depend on a starting
// folder set it themselves. The extension rule is a static function and is tested on plain
// strings, without a dialog.
class FilePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("other"));
        window.makeKeyAndOrderFront();
    }
    QTemporaryDir folder;
    platform::Window window{platform::Rect(100, 100, 600, 400), platform::TitledWindowMask};
};

TEST_F(FilePanelTest, ASavePanelIsASheetThatAnswersThroughItsCompletion)
{
    auto panel = FilePanel::savePanel();
    panel->setPrompt(QStringLiteral("Export"));
    // The name has no extension; with "pdf" as the only allowed type, the answered path must end
    // in "Sample.pdf".
    panel->setNameFieldStringValue(QStringLiteral("Sample"));
    panel->setDirectory(folder.path());
    panel->setAllowedFileTypes({QStringLiteral("pdf")});
    std::vector<FilePanel::Result> answers;
    panel->beginSheetModalForWindow(&window, [&](const FilePanel::Result& r) { answers.push_back(r); });

    // No nested loop: the call has returned, the dialog is open on the window.
    ASSERT_TRUE(panel->isOpen());
    QFileDialog* dialog = panel->dialog();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    // The test acts on the dialog as a widget, which needs Qt's own dialog rather than the
    // desktop's native one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    bool timerFired = false;
    // A zero timer fires only when an event loop runs. Its firing during the wait shows that the
    // caller's loop still handles events while the sheet is open.
    QTimer::singleShot(0, [&] { timerFired = true; });
    QTest::qWait(20);
    EXPECT_TRUE(timerFired);

    // QFileDialog declares accept() protected, while QDialog has it public and virtual; the cast
    // makes the call legal and still reaches the file dialog's override.
    static_cast<QDialog*>(dialog)->accept();   // what its accept button does
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].returnCode, platform::FileHandlingPanelOKButton);
    EXPECT_EQ(answers[0].path(), QDir(folder.path()).filePath(QStringLiteral("Sample.pdf")));
    EXPECT_EQ(answers[0].directory, folder.path());
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(FilePanelTest, ACancelledPanelAnswersTheFolderItWasLeftIn)
{
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other"));
    auto panel = FilePanel::savePanel();
    panel->setDirectory(folder.path());
    std::optional<FilePanel::Result> answer;
    panel->beginSheetModalForWindow(&window, [&](const FilePanel::Result& r) { answer = r; });
    // Changed on the dialog, not on the panel, so a result that merely echoed the panel's
    // configured folder would fail the check below.
    panel->dialog()->setDirectory(other);   // the user went into a subfolder
    panel->dialog()->reject();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, platform::FileHandlingPanelCancelButton);
    EXPECT_TRUE(answer->paths.isEmpty());
    EXPECT_EQ(answer->directory, other);

    // The next panel that names no folder opens where the last one was left.
    auto next = FilePanel::savePanel();
    // No setDirectory() call here: the starting folder has to come from the panel rejected above,
    // even though this is a different object.
    next->beginSheetModalForWindow(&window, [](const FilePanel::Result&) {});
    EXPECT_EQ(next->dialog()->directory().absolutePath(), other);
    next->dialog()->reject();
}

TEST_F(FilePanelTest, AnOpenPanelAnswersSeveralFiles)
{
    // The files must exist on disk, since the ExistingFiles mode refuses names that don't. Each
    // QFile closes itself at the end of its pass.
    for (const char* name : {"a.png", "b.png"}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto panel = FilePanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    panel->setDirectory(folder.path());
    std::optional<FilePanel::Result> answer;
    panel->beginSheetModalForWindow(&window, [&](const FilePanel::Result& r) { answer = r; });
    EXPECT_EQ(panel->dialog()->fileMode(), QFileDialog::ExistingFiles);
    // Several names are given as quoted text separated by spaces, the form the dialog's name field
    // uses for a multiple selection.
    panel->dialog()->selectFile(QStringLiteral("\"a.png\" \"b.png\""));
    static_cast<QDialog*>(panel->dialog())->accept();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, platform::FileHandlingPanelOKButton);
    QStringList names;
    // Reduced to bare names and sorted, so the test depends on neither the temporary folder's path
    // nor the order of the answer.
    for (const QString& path : answer->paths)
        names.append(QFileInfo(path).fileName());
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.png", "b.png"}));
}

TEST_F(FilePanelTest, AllowedExtensionsAreAddedToANameWithoutOne)
{
    // An extension from the list is kept whatever its case, and any entry will do: "jpeg" passes
    // as the second one. An extension outside the list counts as part of the name, so "Cover.png"
    // with "jpg" becomes "Cover.png.jpg". An empty list changes nothing.
    const struct {
        const char* path;
        QStringList extensions;
        const char* expected;
    } cases[] = {
        {"/f/Book", {"epub"}, "/f/Book.epub"},
        {"/f/Book.epub", {"epub"}, "/f/Book.epub"},
        {"/f/Book.EPUB", {"epub"}, "/f/Book.EPUB"},
        {"/f/Cover.png", {"jpg"}, "/f/Cover.png.jpg"},
        {"/f/Cover.jpeg", {"jpg", "jpeg"}, "/f/Cover.jpeg"},
        {"/f/Folder", {}, "/f/Folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePanel::pathWithAllowedExtension(QString::fromLatin1(c.path), c.extensions),
                  QString::fromLatin1(c.expected))
            << c.path;
}

TEST_F(FilePanelTest, APanelFreedWithItsWindowAnswersCancelOnce)
{
    // Allocated by hand so that the test chooses the moment the window dies, while the panel is
    // still open.
    auto* owner = new platform::Window(platform::Rect(120, 120, 400, 300), platform::TitledWindowMask);
    owner->makeKeyAndOrderFront();
    std::weak_ptr<FilePanel> weak;
    int answers = 0;
    int code = -1;
    {
        // This is the test's only strong reference and it ends with the block; the weak pointer
        // then tells whether the panel is still alive.
        auto panel = FilePanel::savePanel();
        weak = panel;
        panel->beginSheetModalForWindow(owner, [&](const FilePanel::Result& r) {
            ++answers;
            code = r.returnCode;
        });
    }
    EXPECT_FALSE(weak.expired()) << "the open panel holds itself";
    // The callback runs during this delete, which is why the counter and code it writes to are
    // declared outside the block. Afterwards the panel must also have let go of itself.
    delete owner;
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(code, platform::FileHandlingPanelCancelButton);
    EXPECT_TRUE(weak.expired());
}

}  // namespace

// The window half of documents, driven as a user drives it: through the panels' and the
// questions' own widgets (the Qt file dialog, never the desktop's), on a test document
// that writes one text file, or a package folder holding it. Titles and the edited mark;
// the save panel as a sheet, its types, names and starting folder; the question before
// closing and before quitting; errors shown once the write has returned; recent
// documents; a file opened twice; commands from any window reaching its document.

#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Documents/DocumentControllerResponder.h>
#include <Platform/UI/Documents/DocumentFilePanel.h>
#include <Platform/UI/Documents/DocumentResponder.h>
#include <Platform/UI/Documents/DocumentWindowController.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The two identifiers key the type table in SetUp. Their order there is also their order in the
// save panel, so index 0 means plain text and index 1 the package.
const QString TextType = QStringLiteral("public.plain-text");
const QString NotesType = QStringLiteral("com.example.notes-package");

// Its contents are one text; a package keeps it in "index.txt".
class NoteDocument : public Document {
public:
    QString text;
    // Makes writeToURL report an error before it touches the disk, so the old file keeps its
    // bytes.
    bool failWrites = false;
    // Counts attempts, failed ones included, because it goes up before failWrites is looked at.
    int writes = 0;
    // Stays 0 as long as no message box is visible while a write runs.
    int alertsDuringWrite = 0;

    bool readFromURL(const QUrl& url, const QString& type, Error* error) override
    {
        // For a package type the URL names a folder, so the file inside it is opened instead of
        // the URL itself.
        QFile file(writesPackageOfType(type) ? url.toLocalFile() + QStringLiteral("/index.txt") : url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, Error(QStringLiteral("test"), 1));
            return false;
        }
        // Assigned only once the file is open, so a failed read leaves the earlier text in place.
        text = QString::fromUtf8(file.readAll());
        return true;
    }

    bool writeToURL(const QUrl& url, const QString& type, Error* error) override
    {
        ++writes;
        // A visible top-level box is in this list and in the one below and counts twice, so the
        // sum only tells zero from not zero.
        for (QWidget* w : QApplication::topLevelWidgets())
            alertsDuringWrite += qobject_cast<QMessageBox*>(w) && w->isVisible() ? 1 : 0;
        for (QWidget* w : QApplication::allWidgets())
            alertsDuringWrite += qobject_cast<QMessageBox*>(w) && w->isVisible() ? 1 : 0;
        if (failWrites) {
            // The description given here is the text AFailedWriteIsShownOnceAfterItReturned looks
            // for in the alert.
            setError(error, Error(QStringLiteral("test"), 512,
                                  {{QStringLiteral("NSLocalizedDescription"), QStringLiteral("The disk is full.")}}));
            return false;
        }
        const QString path = writesPackageOfType(type) ? url.toLocalFile() + QStringLiteral("/index.txt") : url.toLocalFile();
        return tftest::writeFile(path, text.toUtf8());
    }

    // A change the way model setters make one: one undo group that restores the text.
    void edit(const QString& newText)
    {
        UndoManager& undo = *undoManager();
        // The document factory turns grouping by event off, so a group has to be open before
        // setText registers its undo. One call to edit is then one undo step.
        undo.beginUndoGrouping();
        setText(newText);
        undo.endUndoGrouping();
    }

    // The fresh document gets no undo manager here. It only has to read the file and hand over its
    // text.
    std::shared_ptr<Document> makeDocumentForRevert() const override { return std::make_shared<NoteDocument>(); }
    // The cast holds because makeDocumentForRevert makes a NoteDocument. Only the text moves over;
    // the counters and the undo manager stay those of the open document.
    void takeContentsOfDocument(Document& fresh) override { text = static_cast<NoteDocument&>(fresh).text; }

private:
    void setText(const QString& newText)
    {
        // Copied before the text is overwritten, and captured by value below, so the undo step
        // keeps its own copy however long it waits.
        const QString old = text;
        text = newText;
        // shared_from_this needs a document owned by a shared_ptr, which is why both places that
        // make one use make_shared.
        auto self = std::static_pointer_cast<NoteDocument>(shared_from_this());
        // Undoing runs setText again, which registers the opposite change in turn. After
        // edit("first") on an empty document the step holds "", and undoing it puts "" back.
        undoManager()->registerUndo(self, [old](NoteDocument& d) { d.setText(old); });
    }
};

// The window half the application would give such a document: hooks it can watch and
// set, and a window whose content is a text field.
class NoteResponder : public DocumentResponder {
public:
    using DocumentResponder::DocumentResponder;
    // Empty until a test sets it, and the panel reads it through preferredSaveDirectory.
    // FoldersAreTheDesktopsOwn depends on the empty default, the other save tests set it before
    // running the panel or type a full path.
    QString preferredFolder;
    // Lets a test see that the hook ran once for a close that put up a question.
    int askedToClose = 0;
    QString preferredSaveDirectory() const override { return preferredFolder; }
    void willAskToClose() override { ++askedToClose; }
};

// Gives each test its own folder, defaults, document controller and window half. Members are
// destroyed in reverse order, so the temporary folder, declared first, goes last, after what keeps
// files in it.
struct Fixture : testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<DocumentController> controller = std::make_shared<DocumentController>();
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<DocumentControllerResponder> windows;
    // The order in which the clean-up handler and the terminator ran. It stays empty when a quit
    // is called off.
    std::vector<std::string> quitSteps;
    // What the clean-up handler answers. A test sets it to Later to hold the quit open.
    Application::TerminateReply cleanupReply = Application::TerminateReply::Now;

    void SetUp() override
    {
        // A defaults file inside the temporary folder starts each test with no recent documents
        // and leaves the user's own settings alone.
        defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults.plist")));
        // The table drives the panel's filters and the names files get: the first extension of a
        // type is the one added to a bare name, so "a" saved as plain text becomes "a.txt".
        controller->setDocumentTypes({
            DocumentType{TextType, QStringLiteral("Plain Text"), {QStringLiteral("txt"), QStringLiteral("text")}, false, {}, {}, true},
            DocumentType{NotesType, QStringLiteral("Notes Package"), {QStringLiteral("notes")}, true, {}, {}, true},
        });
        // Both types get the same class. The casts to NoteDocument in the helpers below rely on
        // this.
        controller->setDocumentFactory([](const QString&) {
            auto document = std::make_shared<NoteDocument>();
            auto undo = std::make_shared<UndoManager>();
            // With grouping by event off, the undo groups are exactly those edit opens, whatever
            // the event loop does in between.
            undo->setGroupsByEvent(false);
            document->setUndoManager(undo);
            return document;
        });
        windows = std::make_unique<DocumentControllerResponder>(controller, *defaults);
        MenuDescription menus;
        // The file menu is the only one described, so a test finds it as the first entry of a
        // window's menu bar.
        menus.menus.push_back(windows->standardFileMenu());
        windows->setMenuDescription(menus);
        windows->setWindowFactory([](const std::shared_ptr<Document>& document) {
            // Every responder made here is a NoteResponder, which the cast in responderOf relies
            // on.
            auto responder = std::make_shared<NoteResponder>(document);
            // The window has no parent. It is handed to its DocumentWindowController below, and
            // goes away with that controller.
            auto* window = new Window(Rect(140, 120, 560, 380), TitledWindowMask | ClosableWindowMask | ResizableWindowMask);
            auto* content = new QWidget();
            auto* layout = new QVBoxLayout(content);
            auto* field = new QLineEdit();
            // Tests look the field up by this name. It is not tied to the document's text, so
            // typing in it or calling edit does not change the other.
            field->setObjectName(QStringLiteral("field"));
            layout->addWidget(field);
            layout->addStretch();
            window->setContentView(content);
            responder->addWindowController(std::make_shared<DocumentWindowController>(window));
            return responder;
        });
        Application& app = Application::sharedApplication();
        // The application object is shared by all tests in the process. Replacing the terminator
        // lets a quit be recorded without ending the test run.
        app.setTerminator([this] { quitSteps.push_back("terminated"); });
        app.setShouldTerminateHandler([this] {
            quitSteps.push_back("cleanup");
            return cleanupReply;
        });
    }

    void TearDown() override
    {
        // A test that stopped at a failed assertion can leave a question open, so boxes go first,
        // before the windows they stand on.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->close();
        // A copy of the list is walked, so closing a responder cannot disturb the loop by changing
        // the controller's own list.
        const auto responders = windows->documentResponders();
        for (const auto& responder : responders)
            responder->close();
        // Events left over from closing are handled while the controller still exists.
        pump();
        windows.reset();
        Application& app = Application::sharedApplication();
        // Both handlers captured this fixture, and the application outlives it, so they have to be
        // cleared before the fixture is gone.
        app.setTerminator({});
        app.setShouldTerminateHandler({});
        pump();
    }

    static void pump(int times = 4)
    {
        // Several rounds, because handling one event can post another. It returns when nothing is
        // pending, so work that needs time to pass uses QTest::qWait instead.
        for (int i = 0; i < times; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    std::shared_ptr<NoteDocument> openUntitled()
    {
        // A null result stays null through the cast, so callers can test what they get.
        return std::static_pointer_cast<NoteDocument>(windows->openUntitledDocument());
    }
    std::shared_ptr<NoteDocument> open(const QString& file)
    {
        return std::static_pointer_cast<NoteDocument>(windows->openDocumentWithContentsOfURL(QUrl::fromLocalFile(file)));
    }
    NoteResponder* responderOf(const std::shared_ptr<NoteDocument>& document) const
    {
        // Null once the document has no responder any more. Tests hold the document itself by
        // shared_ptr, so they can still ask after it was closed.
        return static_cast<NoteResponder*>(windows->responderForDocument(document.get()));
    }
    Window* windowOf(const std::shared_ptr<NoteDocument>& document) const
    {
        NoteResponder* responder = responderOf(document);
        // Null for a closed document, so a Window pointer needed after closing has to be fetched
        // before.
        return responder ? responder->windowForSheet() : nullptr;
    }
    bool isOpen(const std::shared_ptr<NoteDocument>& document) const
    {
        // Both halves have to agree: the window side still knows the document, and the document
        // does not count itself closed.
        return responderOf(document) != nullptr && !document->isClosed();
    }

    // ---- The panels' and questions' own widgets
    static DocumentFilePanel* shownPanel()
    {
        // Invisible panels are passed over, because a dismissed dialog can live on for a while.
        // The first visible one is taken, so a test shows one panel at a time.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* panel = dynamic_cast<DocumentFilePanel*>(w); panel && panel->isVisible())
                return panel;
        return nullptr;
    }
    static std::vector<QMessageBox*> shownAlerts()
    {
        // A list of the moment. Its pointers should not be used after a box has been answered,
        // since answering may free it.
        std::vector<QMessageBox*> boxes;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.push_back(box);
        return boxes;
    }
    static QMessageBox* shownAlertOn(QWidget* window)
    {
        // The parent tells which document's window is asking, which is how the quit test follows
        // the questions from one document to the next.
        for (QMessageBox* box : shownAlerts())
            if (box->parentWidget() == window)
                return box;
        return nullptr;
    }
    static bool press(QMessageBox* box, const QString& title)
    {
        // A missing box gives false, so ASSERT_TRUE(press(shownAlertOn(window), ...)) fails in the
        // test instead of crashing here.
        if (!box)
            return false;
        for (QAbstractButton* button : box->buttons()) {
            // The whole label has to match, so "Save" does not press "Don't Save".
            if (button->text() == title) {
                button->click();
                pump();
                // Returns at once after the click, because the box and its buttons may be gone by
                // now and the loop must not go on over them.
                return true;
            }
        }
        return false;
    }
    static void chooseType(DocumentFilePanel* panel, int index)
    {
        // "fileTypeCombo" is the name Qt's own file dialog gives this widget. The native dialog
        // has no such child, so the lookups here need the Qt one.
        auto* combo = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // An ASSERT returns from this helper only, and for that the helper has to return void. The
        // test that called it runs on.
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Keys are used, not setCurrentIndex, so the dialog gets the signals a user's choice
        // sends. From 0 to 1 is one press of Down. The index has to exist in the list, or the loop
        // would not end.
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    static void typeName(DocumentFilePanel* panel, const QString& name)
    {
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // The panel opens with a suggested name. Selecting it makes the first key replace it
        // rather than add to it.
        field->selectAll();
        QTest::keyClicks(field, name);
    }
    static void answer(DocumentFilePanel* panel, bool accept)
    {
        auto* box = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(box, nullptr);
        // The accepting button is a different standard button in each mode, so the mode picks
        // which one to ask the button box for.
        QPushButton* button = accept ? box->button(panel->mode() == DocumentFilePanel::Mode::Save ? QDialogButtonBox::Save
                                                                                                    : QDialogButtonBox::Open)
                                     : box->button(QDialogButtonBox::Cancel);
        ASSERT_NE(button, nullptr);
        button->click();
        // Lets the panel close and its answer take effect before the caller looks at files or
        // windows.
        pump();
    }
    // Types a name in the shown save panel, chooses the type and saves.
    void saveThroughPanel(const QString& name, int typeIndex = 0)
    {
        // The panel must already be up: runSavePanel returns at once and leaves it showing.
        DocumentFilePanel* panel = shownPanel();
        ASSERT_NE(panel, nullptr);
        chooseType(panel, typeIndex);
        // Typed after the type is chosen, so the name stands as typed when Save is pressed, even
        // if changing the type touched the field. A full path works as well as a bare name.
        typeName(panel, name);
        answer(panel, true);
    }
};

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The document window with its sheet drawn where it stands, at the screen's ratio.
QImage windowWithSheet(QWidget* window, QWidget* sheet)
{
    // Both geometries are in screen coordinates, so their union covers a sheet that hangs over the
    // window's edge. A sheet wholly inside a 900 by 600 window gives 920 by 620.
    const QRect area = window->geometry().united(sheet->geometry()).adjusted(-10, -10, 10, 10);
    const qreal ratio = window->devicePixelRatioF();
    // The image is sized in device pixels: 920 by 620 at ratio 2 is 1840 by 1240. Setting the
    // ratio on the image next lets the painting below go on in logical units.
    QImage shot(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(ratio);
    shot.fill(QColor(64, 68, 74));
    QPainter painter(&shot);
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    // The offscreen platform draws no window frames: a soft edge stands for the sheet's.
    const QRect sheetRect(sheet->geometry().topLeft() - area.topLeft(), sheet->size());
    // Six outlines, each one pixel further out and fainter, with alpha from 51 down to 6. A
    // seventh would make the alpha negative.
    for (int i = 1; i <= 6; ++i) {
        painter.setPen(QColor(0, 0, 0, 60 - i * 9));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so i on
        // the left and i - 1 on the right put both lines i pixels outside the sheet. The top stays
        // put, which leaves the upper edge without a shadow.
        painter.drawRect(sheetRect.adjusted(-i, -1, i - 1, i - 1));
    }
    // Painted after the window and the shadow, since the sheet lies over both.
    painter.drawPixmap(sheetRect.topLeft(), sheet->grab());
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(sheetRect.adjusted(-1, -1, 0, 0));
    return shot;
}

// ---- Titles

TEST_F(Fixture, TheTitleIsTheNameWithTheEditedMark)
{
    auto document = openUntitled();
    ASSERT_TRUE(document);
    Window* window = windowOf(document);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // "[*]" is Qt's place for the edited mark. windowTitle() returns it as written, and the mark
    // shows on screen only while the window counts as modified.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(window->isWindowModified());

    document->edit(QStringLiteral("first"));
    EXPECT_TRUE(window->isWindowModified());

    responderOf(document)->runSavePanel(Document::SaveOperation::SaveAs);
    saveThroughPanel(path(QStringLiteral("name")));
    // "name" was typed without an extension; the type at index 0 supplied "txt".
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("name.txt"))), "first");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("name.txt[*]"));
    EXPECT_FALSE(window->isWindowModified());

    // Undoing past the saved state is a change again.
    document->undoManager()->undo();
    // The undo step from edit("first") held the empty text, and saving did not throw it away.
    EXPECT_EQ(document->text, QString());
    EXPECT_TRUE(window->isWindowModified());

    // Revert asks, then reads the file again.
    responderOf(document)->revertDocumentToSaved();
    pump();
    // The revert goes through makeDocumentForRevert, readFromURL and takeContentsOfDocument, so
    // "first" comes from the file and not from the undo stack.
    ASSERT_TRUE(press(shownAlertOn(window), QStringLiteral("Revert")));
    EXPECT_EQ(document->text, QStringLiteral("first"));
    EXPECT_FALSE(window->isWindowModified());
}

// ---- The save panel

TEST_F(Fixture, TheSavePanelIsASheetOverTheTypeTable)
{
    auto document = openUntitled();
    document->edit(QStringLiteral("words"));
    Window* window = windowOf(document);
    NoteResponder* responder = responderOf(document);
    responder->preferredFolder = path(QStringLiteral("preferred"));
    // The folder has to exist: canonicalPath is empty for a missing one, and two empty strings
    // would compare equal below.
    QDir().mkpath(responder->preferredFolder);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // A tick every 10 ms gives about 12 during the 120 ms wait below. Asking for 4 leaves room for
    // a slow machine.
    timer.start(10);
    responder->runSavePanel(Document::SaveOperation::SaveAs);
    // Back at once: the panel is a sheet, and the window's own timers go on meanwhile.
    DocumentFilePanel* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), window);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    QTest::qWait(120);
    EXPECT_GE(ticks, 4);
    EXPECT_EQ(panel->nameFilters(), (QStringList{QStringLiteral("Plain Text (*.txt *.text)"), QStringLiteral("Notes Package (*.notes)")}));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(responder->preferredFolder).canonicalPath());
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Untitled.txt"));
    answer(panel, false);
    EXPECT_EQ(shownPanel(), nullptr);
    // Cancelling gave the document no file.
    EXPECT_TRUE(document->fileURL().isEmpty());

    // The name the file gets, whatever was typed: the extension added or put right.
    struct Case {
        const char* typed;
        int type;
        const char* written;
        bool package;
    };
    // An extension of the chosen type is kept whatever its case, as in "a.TEXT". A foreign one is
    // replaced: "a.doc" turns into "a.txt", and "b.txt" saved as a package into "b.notes". The
    // ".5" of "Chapter 1.5" belongs to the name, so ".txt" is added after it.
    const Case cases[] = {
        {"a", 0, "a.txt", false},
        {"a.doc", 0, "a.txt", false},
        {"a.TEXT", 0, "a.TEXT", false},
        {"Chapter 1.5", 0, "Chapter 1.5.txt", false},
        {"b", 1, "b.notes", true},
        {"b.txt", 1, "b.notes", true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case saves into a folder of its own, case0 to case5, so the single entry counted
        // below shows that nothing was also written under the typed name.
        responder->preferredFolder = path(QStringLiteral("case%1").arg(row++));
        QDir().mkpath(responder->preferredFolder);
        responder->runSavePanel(Document::SaveOperation::SaveTo);
        saveThroughPanel(QString::fromUtf8(c.typed), c.type);
        const QFileInfo written(QDir(responder->preferredFolder).filePath(QString::fromUtf8(c.written)));
        EXPECT_TRUE(written.exists());
        EXPECT_EQ(written.isDir(), c.package);
        EXPECT_EQ(QDir(responder->preferredFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
        if (c.package) {
            EXPECT_EQ(tftest::readFile(written.filePath() + QStringLiteral("/index.txt")), "words");
        }
    }
    EXPECT_TRUE(document->fileURL().isEmpty());   // Save To leaves the document as it was

    // An existing file is replaced only once that is answered.
    responder->preferredFolder = path(QStringLiteral("case0"));
    responder->runSavePanel(Document::SaveOperation::SaveAs);
    // "a" becomes "a.txt", which the first case left in case0, so the panel stays up with its
    // question.
    saveThroughPanel(QStringLiteral("a"));
    ASSERT_NE(shownPanel(), nullptr);
    ASSERT_NE(shownPanel()->replaceQuestion(), nullptr);
    // The six cases above wrote once each. The seventh write comes only after "Replace".
    EXPECT_EQ(document->writes, 6);
    ASSERT_TRUE(press(shownPanel()->replaceQuestion(), QStringLiteral("Replace")));
    EXPECT_EQ(document->writes, 7);
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(QDir(responder->preferredFolder).filePath(QStringLiteral("a.txt"))));
}

TEST_F(Fixture, FoldersAreTheDesktopsOwn)
{
    // The documents folder is the desktop's, as its user-dirs file names it.
    const QString documents = path(QStringLiteral("Papers"));
    QDir().mkpath(documents);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test writes user-dirs.dirs into this folder and removes it at the end, so the variable
    // has to be set, and to a folder meant for tests rather than the user's own.
    ASSERT_FALSE(config.isEmpty());
    QDir().mkpath(config);
    ASSERT_TRUE(tftest::writeFile(config + QStringLiteral("/user-dirs.dirs"),
                                  QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8()));
    EXPECT_EQ(DocumentFilePanel::expandedFolderPath(QStringLiteral("~/Documents")), documents);
    // Only the leading "~/Documents" is swapped for the desktop's folder, and what follows is
    // kept. "~/x" goes to the home folder, and an absolute path stays as it is.
    EXPECT_EQ(DocumentFilePanel::expandedFolderPath(QStringLiteral("~/Documents/Comics")), documents + QStringLiteral("/Comics"));
    EXPECT_EQ(DocumentFilePanel::expandedFolderPath(QStringLiteral("~/x")), QDir::homePath() + QStringLiteral("/x"));
    EXPECT_EQ(DocumentFilePanel::expandedFolderPath(QStringLiteral("/srv/a")), QStringLiteral("/srv/a"));

    // Without a preferred folder an untitled document's panel starts there.
    auto document = openUntitled();
    responderOf(document)->runSavePanel(Document::SaveOperation::SaveAs);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(QDir(shownPanel()->directory()).canonicalPath(), QDir(documents).canonicalPath());
    answer(shownPanel(), false);
    // Other tests in the process would otherwise find their documents folder in this test's
    // temporary one.
    QFile::remove(config + QStringLiteral("/user-dirs.dirs"));
}

TEST_F(Fixture, APackageIsPickedNotEntered)
{
    const QString package = path(QStringLiteral("Story.notes"));
    QDir().mkpath(package);
    ASSERT_TRUE(tftest::writeFile(package + QStringLiteral("/index.txt"), "inside"));
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("plain.txt")), "plain"));

    // "openDocument:" from the end of the chain: the open panel, all types first.
    ASSERT_TRUE(ActionRouter::shared().sendAction(QStringLiteral("openDocument:"), nullptr, nullptr));
    DocumentFilePanel* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters().first(), QStringLiteral("All Documents (*.txt *.text *.notes)"));
    // The panel is moved to the test's folder by hand, so it does not matter where it opened.
    panel->setDirectoryPath(folder.path());
    auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // The folder listing arrives from the dialog's worker.
    QModelIndex index;
    // Looks every 10 ms, up to 200 times, so for about two seconds. The assertion after the loop
    // reports a listing that never came.
    for (int i = 0; i < 200 && !index.isValid(); ++i) {
        QTest::qWait(10);
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            if (list->model()->index(r, 0, list->rootIndex()).data().toString() == QStringLiteral("Story.notes"))
                index = list->model()->index(r, 0, list->rootIndex());
    }
    ASSERT_TRUE(index.isValid());
    // Shown as a document of its type, not as a folder.
    EXPECT_EQ(list->model()->index(index.row(), 2, list->rootIndex()).data().toString(), QStringLiteral("Notes Package"));
    // visualRect describes a place inside the viewport only for a row that is scrolled into view,
    // and the clicks need such a place.
    list->scrollTo(index);
    const QPoint centre = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    pump();
    // A double click on a plain folder would have gone into it and left the panel up. A closed
    // panel means the package was taken as the answer.
    EXPECT_EQ(shownPanel(), nullptr);
    ASSERT_EQ(controller->documents().size(), 1u);
    auto opened = std::static_pointer_cast<NoteDocument>(controller->documents().front());
    // The URL is the package folder, while the text came from the index.txt inside it.
    EXPECT_EQ(opened->fileURL(), QUrl::fromLocalFile(package));
    EXPECT_EQ(opened->fileType(), NotesType);
    EXPECT_EQ(opened->text, QStringLiteral("inside"));
    EXPECT_EQ(windowOf(opened)->windowTitle(), QStringLiteral("Story.notes[*]"));
}

TEST_F(Fixture, TheLastWindowOfADocumentClosesIt)
{
    auto document = openUntitled();
    NoteResponder* responder = responderOf(document);
    auto* second = new Window(Rect(300, 200, 400, 300), TitledWindowMask | ClosableWindowMask);
    responder->addWindowController(std::make_shared<DocumentWindowController>(second));
    responder->showWindows();
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled[*]"));
    ASSERT_NE(second->menuBar(), nullptr);
    document->edit(QStringLiteral("changed"));
    EXPECT_TRUE(second->isWindowModified());

    // The first of two windows closes without a question; the document stays.
    QPointer<Window> first = responder->windowControllers().front()->window();
    first->close();
    pump();
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_TRUE(first.isNull());   // its controller freed it
    EXPECT_TRUE(isOpen(document));
    ASSERT_EQ(responder->windowControllers().size(), 1u);
    // Sheets move to the window that is left, so the next question has somewhere to stand.
    EXPECT_EQ(responder->windowForSheet(), second);

    // The last one asks, and closes the document.
    second->close();
    pump();
    ASSERT_TRUE(press(shownAlertOn(second), QStringLiteral("Don't Save")));
    EXPECT_FALSE(isOpen(document));
}

// ---- Closing

TEST_F(Fixture, ClosingAnEditedDocumentAsksFirst)
{
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("kept.txt")), "kept"));

    // Cancel: the window stays, with its changes.
    auto cancelled = open(path(QStringLiteral("kept.txt")));
    cancelled->edit(QStringLiteral("changed"));
    Window* window = windowOf(cancelled);
    window->close();
    pump();
    EXPECT_EQ(responderOf(cancelled)->askedToClose, 1);
    // The question stands on the window as a sheet, and the window stays visible behind it until
    // there is an answer.
    QMessageBox* question = shownAlertOn(window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(press(question, QStringLiteral("Cancel")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(isOpen(cancelled));
    EXPECT_TRUE(cancelled->isDocumentEdited());

    // Don't Save: closed, nothing written.
    window->close();
    pump();
    ASSERT_TRUE(press(shownAlertOn(window), QStringLiteral("Don't Save")));
    // Still safe to ask: the local shared_ptr keeps the document alive after it was closed.
    EXPECT_FALSE(isOpen(cancelled));
    EXPECT_EQ(cancelled->writes, 0);
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("kept.txt"))), "kept");
    EXPECT_TRUE(controller->documents().empty());

    // Save on an untitled one runs the panel; a cancelled panel keeps the window open.
    auto untitled = openUntitled();
    untitled->edit(QStringLiteral("new words"));
    // The pointer is reused for the new document, because the window it named before went with the
    // closed one.
    window = windowOf(untitled);
    // Sent straight to the responder, so the close command is tried here as well as the window's
    // own close().
    ActionRouter::shared().sendAction(QStringLiteral("performClose:"), responderOf(untitled), nullptr);
    pump();
    ASSERT_TRUE(press(shownAlertOn(window), QStringLiteral("Save")));
    // The document has no file yet, so saving needs a name first and the close waits for the
    // panel.
    ASSERT_NE(shownPanel(), nullptr);
    answer(shownPanel(), false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(isOpen(untitled));

    // Save again, and the panel answered: written, then closed.
    window->close();
    pump();
    ASSERT_TRUE(press(shownAlertOn(window), QStringLiteral("Save")));
    // One answer carries through both steps: the panel writes new.txt, and the close that was
    // waiting then goes ahead.
    saveThroughPanel(path(QStringLiteral("new")));
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("new.txt"))), "new words");
    EXPECT_FALSE(isOpen(untitled));

    // An unchanged document closes without a question.
    auto plain = open(path(QStringLiteral("kept.txt")));
    windowOf(plain)->close();
    pump();
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_FALSE(isOpen(plain));
}

TEST_F(Fixture, QuittingAsksEachEditedDocumentInTurn)
{
    struct Case {
        const char* name;
        std::vector<const char*> answers;   // pressed on the first, then the second document
        std::vector<std::string> steps;
    };
    // "Don't Save" moves on to the next document and "Cancel" drops the whole quit. Only when both
    // documents let go does the clean-up run, and the terminator after it.
    const Case cases[] = {
        {"cancel on the first", {"Cancel"}, {}},
        {"don't save twice", {"Don't Save", "Don't Save"}, {"cleanup", "terminated"}},
        {"cancel on the second", {"Don't Save", "Cancel"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quitSteps.clear();
        auto first = openUntitled();
        auto second = openUntitled();
        first->edit(QStringLiteral("one"));
        second->edit(QStringLiteral("two"));
        ActionRouter::shared().sendAction(QStringLiteral("terminate:"), &Application::sharedApplication(), nullptr);
        pump();
        // One question at a time: the second document is not asked while the first still waits.
        EXPECT_EQ(shownAlertOn(windowOf(second)), nullptr);
        ASSERT_TRUE(press(shownAlertOn(windowOf(first)), QString::fromUtf8(c.answers[0])));
        // Nothing of the clean-up before the last answer.
        if (c.answers.size() > 1) {
            EXPECT_TRUE(quitSteps.empty());
            ASSERT_TRUE(press(shownAlertOn(windowOf(second)), QString::fromUtf8(c.answers[1])));
        }
        // isOpen comes first because windowOf is null for a closed document, and
        // shownAlertOn(nullptr) would look for boxes without a parent.
        EXPECT_EQ(isOpen(second) && shownAlertOn(windowOf(second)) != nullptr, false);
        EXPECT_EQ(quitSteps, c.steps);
        // A case without steps is a cancelled quit, and in both such cases the second document has
        // to be still open.
        EXPECT_EQ(isOpen(second), c.steps.empty());
        // False after a cancel, and also after a finished quit, since the test's terminator
        // returns instead of ending the process.
        EXPECT_FALSE(Application::sharedApplication().isTerminating());
        // Whatever a cancelled quit left open is closed, so the next case starts with just its own
        // two documents.
        const auto responders = windows->documentResponders();
        for (const auto& responder : responders)
            responder->close();
        pump();
    }

    // A clean-up that answers later holds the quit until it does.
    quitSteps.clear();
    cleanupReply = Application::TerminateReply::Later;
    // No documents are open here, so nothing is asked and the clean-up runs within the call.
    Application::sharedApplication().terminate();
    EXPECT_EQ(quitSteps, (std::vector<std::string>{"cleanup"}));
    Application::sharedApplication().replyToApplicationShouldTerminate(true);
    EXPECT_EQ(quitSteps, (std::vector<std::string>{"cleanup", "terminated"}));
}

// ---- Errors

TEST_F(Fixture, AFailedWriteIsShownOnceAfterItReturned)
{
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("story.txt")), "good copy"));
    auto document = open(path(QStringLiteral("story.txt")));
    document->edit(QStringLiteral("lost?"));
    document->failWrites = true;
    Window* window = windowOf(document);
    // Starts as true, so the false below shows that the callback has run, and has run before
    // saveDocument returned.
    bool saved = true;
    responderOf(document)->saveDocument([&saved](bool ok) { saved = ok; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(document->writes, 1);
    EXPECT_EQ(document->alertsDuringWrite, 0);
    // The alert is looked for only after events have run, because it may come up later than the
    // failed save.
    pump();
    const std::vector<QMessageBox*> alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->parentWidget(), window);
    EXPECT_EQ(alerts[0]->icon(), QMessageBox::Critical);
    EXPECT_EQ(alerts[0]->text(), QStringLiteral("The disk is full."));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("story.txt"))), "good copy");
    press(alerts[0], QStringLiteral("OK"));
}

// ---- Recent documents

TEST_F(Fixture, RecentDocumentsNewestFirst)
{
    // Asks for the list afresh on each call, so changes made in between are seen. Only file names
    // are kept, as the folder differs from run to run.
    auto pathsOf = [this] {
        QStringList names;
        for (const QUrl& url : windows->recentDocuments().recentDocumentURLs())
            names.append(QFileInfo(url.toLocalFile()).fileName());
        return names;
    };
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        ASSERT_TRUE(tftest::writeFile(path(QString::fromUtf8(name)), name));
        open(path(QString::fromUtf8(name)));
    }
    EXPECT_EQ(pathsOf(), (QStringList{"c.txt", "b.txt", "a.txt"}));

    QFile::remove(path(QStringLiteral("b.txt")));
    // b.txt was never taken off by hand; an entry whose file is gone no longer appears when the
    // list is read.
    EXPECT_EQ(pathsOf(), (QStringList{"c.txt", "a.txt"}));

    // Kept in the user defaults, at most ten.
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("n%1.txt").arg(i);
        ASSERT_TRUE(tftest::writeFile(path(name), "n"));
        open(path(name));
    }
    EXPECT_EQ(pathsOf().size(), 10);
    EXPECT_EQ(pathsOf().first(), QStringLiteral("n10.txt"));
    EXPECT_FALSE(pathsOf().contains(QStringLiteral("a.txt")));
    EXPECT_EQ(defaults->arrayForKey(RecentDocumentsKey).size(), 10);

    // The "Open Recent" menu: one item each, then "Clear Menu".
    QMenu menu;
    windows->fillOpenRecentMenu(menu);
    QList<QAction*> items = menu.actions();
    // Ten documents, a separator at index 10 and "Clear Menu" at index 11.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0]->text(), QStringLiteral("n10.txt"));
    EXPECT_TRUE(items[10]->isSeparator());
    EXPECT_EQ(items[11]->text(), QStringLiteral("Clear Menu"));
    EXPECT_TRUE(items[11]->isEnabled());
    items[11]->trigger();
    EXPECT_TRUE(windows->recentDocuments().recentDocumentURLs().isEmpty());
    windows->fillOpenRecentMenu(menu);
    // Filling the same menu again replaces its items. With no recent documents one item is left,
    // and it is disabled.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    // Saving under a name adds it too.
    auto document = openUntitled();
    responderOf(document)->runSavePanel(Document::SaveOperation::SaveAs);
    saveThroughPanel(path(QStringLiteral("saved")));
    // The list was just cleared, so the single entry shows that the save added the file and that
    // opening an untitled document added nothing.
    EXPECT_EQ(pathsOf(), (QStringList{"saved.txt"}));
}

TEST_F(Fixture, OpeningAnOpenFileBringsItsWindowForward)
{
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("one.txt")), "1"));
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("two.txt")), "2"));
    auto one = open(path(QStringLiteral("one.txt")));
    auto two = open(path(QStringLiteral("two.txt")));
    EXPECT_EQ(Application::sharedApplication().keyWindow(), windowOf(two));
    // The "/./" spells the same file in another way, so comparing the two paths as plain text
    // would not find the open document.
    auto again = open(folder.path() + QStringLiteral("/./one.txt"));
    // The same object comes back, with no second document or responder beside it; only the key
    // window changes.
    EXPECT_EQ(again, one);
    EXPECT_EQ(controller->documents().size(), 2u);
    EXPECT_EQ(windows->documentResponders().size(), 2u);
    EXPECT_EQ(Application::sharedApplication().keyWindow(), windowOf(one));
}

// ---- Commands

TEST_F(Fixture, CommandsReachTheDocumentOfTheirWindow)
{
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("one.txt")), "1"));
    ASSERT_TRUE(tftest::writeFile(path(QStringLiteral("two.txt")), "2"));
    auto one = open(path(QStringLiteral("one.txt")));
    auto two = open(path(QStringLiteral("two.txt")));
    one->edit(QStringLiteral("one edited"));
    two->edit(QStringLiteral("two edited"));

    // From the focused text field of the first window.
    windowOf(one)->makeKeyAndOrderFront();
    auto* field = windowOf(one)->findChild<QLineEdit*>(QStringLiteral("field"));
    field->setFocus();
    ASSERT_EQ(windowOf(one)->focusWidget(), field);
    EXPECT_EQ(ActionRouter::shared().targetForAction(QStringLiteral("saveDocument:")), responderOf(one));
    EXPECT_TRUE(ActionRouter::shared().sendAction(QStringLiteral("saveDocument:"), nullptr, nullptr));
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("one.txt"))), "one edited");
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("two.txt"))), "2");

    // From the other window's own menu bar: the same menus, its own document.
    windowOf(two)->makeKeyAndOrderFront();
    QMenuBar* bar = windowOf(two)->menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(windowOf(one)->menuBar(), nullptr);
    ASSERT_EQ(bar->actions().size(), windowOf(one)->menuBar()->actions().size());
    QMenu* file = bar->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    QAction* save = nullptr;
    // The item is found by its command, so the test does not depend on the wording or order of the
    // menu.
    for (QAction* item : file->actions())
        if (ActionRouter::commandOf(item) == u"saveDocument:")
            save = item;
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    save->trigger();
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("two.txt"))), "two edited");
    EXPECT_FALSE(two->isDocumentEdited());

    // The standard shortcut typed in a window's text field saves that window's document.
    one->edit(QStringLiteral("typed"));
    windowOf(one)->activateWindow();
    windowOf(one)->makeKeyAndOrderFront();
    // Key events reach shortcuts only in a window that is really active, and becoming active can
    // take a moment.
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(one)));
    field->setFocus();
    // Still the field of the first window, fetched above, so its document is the one that should
    // be saved.
    QTest::keySequence(field, QKeySequence::Save);
    pump();
    EXPECT_EQ(tftest::readFile(path(QStringLiteral("one.txt"))), "typed");
    EXPECT_FALSE(one->isDocumentEdited());

    // Revert is there only for an edited document with a file; printing only for a
    // document class that prints.
    UserInterfaceItem revert(QStringLiteral("revertDocumentToSaved:"), 0, QString(), ControlState::Off);
    // The document has a file but was saved a moment ago, so there is nothing to go back to.
    EXPECT_FALSE(ActionRouter::shared().validateItem(revert));
    one->edit(QStringLiteral("again"));
    // The same item passes now; the only difference is the edit, which left the document changed
    // against its file.
    EXPECT_TRUE(ActionRouter::shared().validateItem(revert));
    UserInterfaceItem print(QStringLiteral("printDocument:"), 0, QString(), ControlState::Off);
    EXPECT_FALSE(ActionRouter::shared().validateItem(print));
}

// ---- Screenshots

TEST_F(Fixture, Screenshots)
{
    // A folder as a comic maker's looks: documents, a package, a folder of drafts.
    for (const char* name : {"Chapter 1.txt", "Chapter 2.txt", "Notes on the villain.txt"})
        ASSERT_TRUE(tftest::writeFile(path(QString::fromUtf8(name)), "words"));
    QDir().mkpath(path(QStringLiteral("Storyboard.notes")));
    QDir().mkpath(path(QStringLiteral("Drafts")));
    for (const char* screenName : {"Display1", "Display2"}) {
        QScreen* screen = screenNamed(QString::fromLatin1(screenName));
        if (!screen)
            GTEST_SKIP() << "no screen " << screenName;
        // Goes into the file names, so the pictures from a ratio 1 screen and a ratio 2 screen do
        // not overwrite each other.
        const QString suffix = screen->devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QStringLiteral("@1x");
        auto document = openUntitled();
        Window* window = windowOf(document);
        window->setScreen(screen);
        window->move(screen->geometry().topLeft() + QPoint(120, 80));
        window->resize(900, 600);
        document->edit(QStringLiteral("Page one: a dark and stormy night."));
        // The field does not follow the document, so the text is put in by hand for the picture.
        windowOf(document)->findChild<QLineEdit*>(QStringLiteral("field"))->setText(document->text);
        pump();

        responderOf(document)->runSavePanel(Document::SaveOperation::SaveAs);
        DocumentFilePanel* panel = shownPanel();
        ASSERT_NE(panel, nullptr);
        panel->setDirectoryPath(folder.path());
        auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
        // Five entries were made above: three text files, the package and the drafts folder. The
        // wait gives up after about two seconds and takes the picture with what is there.
        for (int i = 0; i < 200 && list && list->model()->rowCount(list->rootIndex()) < 5; ++i)
            QTest::qWait(10);
        // Time for the listing to be laid out and painted before the grab.
        QTest::qWait(50);
        pump();
        const QImage saveShot = windowWithSheet(window, panel);
        EXPECT_TRUE(saveShot.save(tftest::testOutputPath(QStringLiteral("shell/save-panel%1.png").arg(suffix))));
        answer(panel, false);

        window->close();
        pump();
        QMessageBox* question = shownAlertOn(window);
        ASSERT_NE(question, nullptr);
        QTest::qWait(50);
        const QImage closeShot = windowWithSheet(window, question);
        EXPECT_TRUE(closeShot.save(tftest::testOutputPath(QStringLiteral("shell/close-question%1.png").arg(suffix))));
        // The document was edited, so closing asks. Answering here lets the next screen start
        // without a question or window left over.
        press(question, QStringLiteral("Don't Save"));
        EXPECT_FALSE(isOpen(document));
    }
}

}  // namespace

/*
 * Exercises saving, reverting, opening, naming and error reporting with a small document class
 * whose writer can be stopped at a chosen step. The fixture's controller knows three document
 * types and makes these documents; the tests then compare the files on disk, the edited state and
 * the errors that come back. Contents are a plain member, so setting them does not mark a document
 * as edited: that takes an undo group or updateChangeCount(). Files are written below temporary
 * folders.
 */
#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/Documents/DocumentErrorPresenter.h>
#include <Platform/Core/UndoManager.h>

#include <tests/support/Files.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <stdexcept>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Document;
using platform::DocumentController;
using platform::DocumentType;
using platform::Error;

const QString kArchiveType = QStringLiteral("com.example.book.archive");
const QString kPackageType = QStringLiteral("com.example.book.package");

std::vector<DocumentType> bookTypes()
{
    // Three kinds: an archive that is one file with a four-byte signature, a package that is a
    // folder, and a legacy file that can be read but not written. The archive stands first and is
    // the type expected as the default.
    DocumentType archive;
    archive.identifier = kArchiveType;
    archive.name = QStringLiteral("Book Archive");
    archive.extensions = {QStringLiteral("book")};
    archive.magic = "BOOK";
    DocumentType package;
    package.identifier = kPackageType;
    package.name = QStringLiteral("Book Package");
    package.extensions = {QStringLiteral("bookd")};
    package.isPackage = true;
    DocumentType legacy;
    legacy.identifier = QStringLiteral("com.example.book.legacy");
    legacy.extensions = {QStringLiteral("oldbook")};
    legacy.magic = "OLDB";
    legacy.isWritable = false;
    return {archive, package, legacy};
}

// A document whose contents are one text. A package holds it in "index.txt" beside a
// folder of pictures; the writer goes step by step and can be told to fail (or throw)
// at any step, as a real writer can fail at any file.
class BookDocument : public Document {
public:
    QByteArray text;
    // Steps run from 0 to 3, so -1 matches none and the writer goes through to the end.
    int failAtStep = -1;
    bool throwAtFailure = false;
    bool failReading = false;
    int stepsWritten = 0;

    static constexpr int kSteps = 4;

    // A package keeps the text alone in index.txt, while an archive has four signature bytes
    // before it: "BOOKcontents" is read as "contents". The old text stays when the file cannot be
    // opened.
    bool readFromURL(const QUrl& url, const QString& type, Error* error) override
    {
        if (failReading) {
            platform::setError(error, Error(QStringLiteral("test"), 1));
            return false;
        }
        const QString path = url.toLocalFile();
        QFile file(writesPackageOfType(type) ? path + QStringLiteral("/index.txt") : path);
        if (!file.open(QIODevice::ReadOnly)) {
            platform::setError(error, Error(QStringLiteral("test"), 2));
            return false;
        }
        text = file.readAll();
        if (!writesPackageOfType(type))
            text.remove(0, 4);   // the signature
        return true;
    }

    // The failure is tested before a step is done, so stopping at step 2 leaves the output of
    // steps 0 and 1 on disk, and the save around this writer has to get rid of it. The code 100 +
    // step tells the caller which step refused.
    bool writeToURL(const QUrl& url, const QString& type, Error* error) override
    {
        const QString path = url.toLocalFile();
        const bool package = writesPackageOfType(type);
        for (int step = 0; step < kSteps; ++step) {
            if (step == failAtStep) {
                // The exception is not caught here; it travels out through the save that called
                // the writer.
                if (throwAtFailure)
                    throw std::runtime_error("writer interrupted");
                platform::setError(error, Error(QStringLiteral("test"), 100 + step));
                return false;
            }
            if (!writeStep(path, package, step))
                return false;
            ++stepsWritten;
        }
        return true;
    }

    // Reverting reads the file into this second document, and its text is moved over afterwards. A
    // read that fails therefore never touches the current contents. The flag is handed on so that
    // a test can make that read fail.
    std::shared_ptr<Document> makeDocumentForRevert() const override
    {
        auto fresh = std::make_shared<BookDocument>();
        fresh->failReading = failNextRevert;
        return fresh;
    }
    void takeContentsOfDocument(Document& fresh) override
    {
        // The cast relies on makeDocumentForRevert() returning a BookDocument.
        text = std::move(static_cast<BookDocument&>(fresh).text);
    }
    bool failNextRevert = false;

private:
    bool writeStep(const QString& path, bool package, int step) const
    {
        if (!package) {
            QFile file(path);
            // The file is opened anew and appended to at each archive step, so the writer needs a
            // path with no old contents; otherwise the signature would land behind them.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                return false;
            // Step 0 writes the signature, steps 1 and 2 four bytes each and step 3 the rest.
            // "newer book" goes out as "newe", "r bo" and "ok". A short text leaves later parts
            // empty, which still counts as success.
            const QByteArray part = step == 0 ? QByteArray("BOOK") : text.mid((step - 1) * 4, step == kSteps - 1 ? -1 : 4);
            // A write that stores fewer bytes than asked counts as a failure.
            return file.write(part) == part.size();
        }
        // The package's folder must exist before step 0. Step 1 makes the subfolder that step 2
        // writes its picture into.
        switch (step) {
        case 0:
            return tftest::writeFile(path + QStringLiteral("/index.txt"), text);
        case 1:
            return QDir(path).mkdir(QStringLiteral("Images"));
        case 2:
            return tftest::writeFile(path + QStringLiteral("/Images/1.png"), "picture " + text);
        default:
            return tftest::writeFile(path + QStringLiteral("/Info.plist"), "<plist/>");
        }
    }
};

// Everything below a folder (or the one file): relative path to contents.
std::map<QString, QByteArray> snapshot(const QString& path)
{
    std::map<QString, QByteArray> files;
    const QFileInfo info(path);
    // A single file is stored under an empty key. A missing one gets a marker, so that it differs
    // from a file that exists but is empty.
    if (!info.isDir()) {
        files[QString()] = info.exists() ? tftest::readFile(path) : QByteArray("<missing>");
        return files;
    }
    // Hidden and system entries are included, so that a leftover dot file or broken link inside a
    // package shows up as a difference.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Folders get a marker as contents, which makes an empty folder count too.
        files[QDir(path).relativeFilePath(entry)] = it.fileInfo().isDir() ? QByteArray("<folder>") : tftest::readFile(entry);
    }
    return files;
}

QStringList entries(const QString& folder)
{
    // One level only, sorted by name so that two listings can be compared. Hidden entries are
    // listed because a temporary file beside the document may start with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class CollectingPresenter : public platform::DocumentErrorPresenter {
public:
    void presentError(const Error& error, const Document* document) override
    {
        errors.push_back(error);
        // A plain pointer that is not owned; the tests compare it and do not follow it.
        documents.push_back(document);
    }
    std::vector<Error> errors;
    std::vector<const Document*> documents;
};

class DocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_shared<DocumentController>();
        controller->setDocumentTypes(bookTypes());
        // The factory ignores the type it is asked for and makes a BookDocument, which is what
        // lets newBook() and the tests cast without checking.
        controller->setDocumentFactory([](const QString&) { return std::make_shared<BookDocument>(); });
    }

    std::shared_ptr<BookDocument> newBook(const QString& text)
    {
        auto book = std::static_pointer_cast<BookDocument>(controller->makeUntitledDocumentOfType(kArchiveType, nullptr));
        // Written straight to the member, so a new book with text still counts as unedited.
        book->text = text.toUtf8();
        return book;
    }

    QTemporaryDir dir;
    std::shared_ptr<DocumentController> controller;
};

TEST_F(DocumentTest, UntitledNamesAreNumberedAndGivenBack)
{
    auto first = newBook(QStringLiteral("a"));
    auto second = newBook(QStringLiteral("b"));
    auto third = newBook(QStringLiteral("c"));
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(third->displayName(), QStringLiteral("Untitled 3"));
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled")) << "a name stays while the document lives";

    // A closed document and a saved one give their numbers back; the lowest free one is next.
    first->close();
    // Once saved, the document takes its name from the file and no longer needs its number 2.
    ASSERT_TRUE(second->saveToURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Second.book"))), kArchiveType,
                                  Document::SaveOperation::SaveAs, nullptr));
    EXPECT_EQ(second->displayName(), QStringLiteral("Second.book"));
    // Numbers 1 and 2 are free and the third document still holds 3, so the next two must not
    // become 4 and 5. The first document is still held by the test, so it was close() that gave
    // its number back.
    auto fourth = newBook(QStringLiteral("d"));
    auto fifth = newBook(QStringLiteral("e"));
    EXPECT_EQ(fourth->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(fifth->displayName(), QStringLiteral("Untitled 2"));
}

TEST_F(DocumentTest, EditedStateFollowsTheUndoManagerAndTheSaves)
{
    auto book = newBook(QStringLiteral("text"));
    auto undo = std::make_shared<platform::UndoManager>();
    // No event loop runs here, so groups are opened and closed by hand instead of once per event.
    undo->setGroupsByEvent(false);
    book->setUndoManager(undo);
    // A setter that registers its inverse, as model setters do (so undo makes the redo).
    std::function<void(BookDocument&, QByteArray)> set = [&](BookDocument& b, QByteArray text) {
        const QByteArray old = b.text;
        b.text = std::move(text);
        // The old text is captured by value because it is needed long after this call. The setter
        // is captured by reference, so it must live as long as the undo manager may call it.
        // Undoing runs the setter again, and what it registers then becomes the redo.
        undo->registerUndo(book, [&set, old](BookDocument& target) { set(target, old); });
    };
    auto change = [&](const char* newText) {
        // One group around the setter makes the whole change a single undo step.
        undo->beginUndoGrouping();
        set(*book, newText);
        undo->endUndoGrouping();
    };
    EXPECT_FALSE(book->isDocumentEdited());

    // An empty group is no change.
    undo->beginUndoGrouping();
    undo->endUndoGrouping();
    EXPECT_FALSE(book->isDocumentEdited());

    // Nor is a gesture that was abandoned.
    undo->beginUndoGrouping();
    set(*book, "dragged");
    // Abandoning has to run the registered inverse, which brings the text back, and must not count
    // as a change.
    undo->abandonUndoGrouping();
    EXPECT_EQ(book->text, "text");
    EXPECT_FALSE(book->isDocumentEdited());

    change("one");
    EXPECT_TRUE(book->isDocumentEdited());
    undo->undo();
    EXPECT_FALSE(book->isDocumentEdited()) << "undone back to the saved state";
    undo->redo();
    EXPECT_TRUE(book->isDocumentEdited());

    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Book.book")));
    ASSERT_TRUE(book->saveToURL(url, kArchiveType, Document::SaveOperation::SaveAs, nullptr));
    EXPECT_FALSE(book->isDocumentEdited());
    // The save moved the clean point to "one". Undo steps to one before it, which is edited
    // although it was the clean state earlier; redo comes back to it.
    undo->undo();
    EXPECT_TRUE(book->isDocumentEdited()) << "undoing past the save edits the document";
    undo->redo();
    EXPECT_FALSE(book->isDocumentEdited());

    // Save To writes a copy and leaves the document's state alone, edited or not.
    change("two");
    const QUrl copy = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Copy.bookd")));
    // The copy even has another type, a package, and still neither the document's URL nor its type
    // changes.
    ASSERT_TRUE(book->saveToURL(copy, kPackageType, Document::SaveOperation::SaveTo, nullptr));
    EXPECT_TRUE(book->isDocumentEdited());
    EXPECT_EQ(book->fileURL(), url);
    EXPECT_EQ(book->fileType(), kArchiveType);
    EXPECT_EQ(tftest::readFile(copy.toLocalFile() + QStringLiteral("/index.txt")), "two");

    ASSERT_TRUE(book->save(nullptr));
    EXPECT_FALSE(book->isDocumentEdited());
    // The file held "BOOKone" and the writer appends, so this exact content also shows that the
    // save gave the writer a fresh file and not the old one.
    EXPECT_EQ(tftest::readFile(url.toLocalFile()), "BOOKtwo");
}

// A save that fails at any step of the writer, or is cut short by an exception, leaves
// the last good copy as it was and nothing beside it; the document stays as it was.
TEST_F(DocumentTest, AFailedSaveLeavesTheLastGoodCopy)
{
    // Two types, two ways of failing and four steps make sixteen runs, each with its own folder
    // and document.
    for (const QString& type : {kArchiveType, kPackageType}) {
        for (const bool throws : {false, true}) {
            for (int step = 0; step < BookDocument::kSteps; ++step) {
                SCOPED_TRACE(QStringLiteral("%1, %2 at step %3").arg(type, throws ? "exception" : "failure").arg(step).toStdString());
                QTemporaryDir folder;
                const QString path = folder.filePath(type == kPackageType ? QStringLiteral("Book.bookd") : QStringLiteral("Book.book"));
                auto book = newBook(QStringLiteral("the last good copy, long enough for every step"));
                // Nothing is set to fail yet, so this save makes the good copy that the snapshot
                // below records.
                ASSERT_TRUE(book->saveToURL(QUrl::fromLocalFile(path), type, Document::SaveOperation::SaveAs, nullptr));
                const auto good = snapshot(path);
                const QStringList goodEntries = entries(folder.path());

                book->text = "a newer version that must not arrive";
                // Setting the text is not seen by the document, so the change is counted by hand;
                // the check for the edited state after the failed save depends on it.
                book->updateChangeCount(Document::ChangeType::Done);
                book->failAtStep = step;
                book->throwAtFailure = throws;
                Error error;
                bool saved = true;
                if (throws) {
                    // The exception must reach the caller, and the checks below show that the
                    // cleaning up happens on this way out too.
                    EXPECT_THROW(book->save(&error), std::runtime_error);
                    saved = false;
                } else
                    saved = book->save(&error);
                EXPECT_FALSE(saved);
                if (!throws)
                    EXPECT_EQ(error.code(), 100 + step) << "the writer's own error comes back";
                // The snapshot compares what is in the document, and the folder listing compares
                // what lies beside it, where a half-written temporary file would show.
                EXPECT_EQ(snapshot(path), good);
                EXPECT_EQ(entries(folder.path()), goodEntries);
                EXPECT_TRUE(book->isDocumentEdited());
                EXPECT_EQ(book->fileURL(), QUrl::fromLocalFile(path));
            }
        }
    }
}

// Saving into a folder the user may not write: refused, the old copy untouched and
// nothing beside it. Root writes anywhere, so as root the save runs in a child process
// as the unprivileged user.
TEST_F(DocumentTest, SavingIntoAReadOnlyFolderFailsCleanly)
{
    for (const QString& type : {kArchiveType, kPackageType}) {
        SCOPED_TRACE(type.toStdString());
        QTemporaryDir base;
        const QString locked = base.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        const QString path = locked + (type == kPackageType ? QStringLiteral("/Book.bookd") : QStringLiteral("/Book.book"));
        auto book = newBook(QStringLiteral("good"));
        ASSERT_TRUE(book->saveToURL(QUrl::fromLocalFile(path), type, Document::SaveOperation::SaveAs, nullptr));
        const auto good = snapshot(path);
        book->text = "newer";
        // QTemporaryDir makes its folder private to its owner. Without this the unprivileged user
        // could not reach the document at all and would get EACCES for the wrong reason.
        ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
        // Takes the write permission from the folder alone; the document in it keeps its own. The
        // permission is given back at the end of the round so that the temporary folder can be
        // removed.
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);

        if (::geteuid() != 0) {
            Error error;
            EXPECT_FALSE(book->save(&error));
            EXPECT_EQ(error.code(), EACCES);
        } else {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            // Dropping root with setuid cannot be undone, so a child does it and the test process
            // keeps its rights.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The group goes first, because after setuid the process has no right to change it
                // any more.
                if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                    ::_exit(3);
                Error error;
                // The child reports by exit status and leaves through _exit, so it runs no
                // destructors that would delete the parent's temporary folders and never goes on
                // to the other tests.
                const bool saved = book->save(&error);
                ::_exit(saved ? 1 : (error.code() == EACCES ? 0 : 2));
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // A child ended by a signal has no exit status, so that is ruled out before the status
            // is read.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: another error, 3: could not drop privileges";
        }
        // Checked in the parent for both ways of running, since the files are shared with the
        // child.
        EXPECT_EQ(snapshot(path), good);
        EXPECT_EQ(entries(locked), QStringList{QFileInfo(path).fileName()});
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
}

TEST_F(DocumentTest, RevertTakesTheFileAgainAndAFailedRevertKeepsTheCurrentContents)
{
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Book.book")));
    auto book = newBook(QStringLiteral("saved"));
    ASSERT_TRUE(book->saveToURL(url, kArchiveType, Document::SaveOperation::SaveAs, nullptr));
    auto undo = std::make_shared<platform::UndoManager>();
    undo->setGroupsByEvent(false);
    book->setUndoManager(undo);
    undo->beginUndoGrouping();
    book->text = "edited";
    // Gives the group something to undo, so the document counts as edited and there is an entry
    // whose fate the reverts below can show.
    undo->registerUndo(book, [](BookDocument& b) { b.text = "saved"; });
    undo->endUndoGrouping();
    ASSERT_TRUE(book->isDocumentEdited());

    // The flag is passed to the fresh document, whose read then fails before anything has been
    // taken over. Text, edited state and undo entries all have to survive.
    book->failNextRevert = true;
    Error error;
    EXPECT_FALSE(book->revertToContentsOfURL(url, kArchiveType, &error));
    EXPECT_EQ(book->text, "edited");
    EXPECT_TRUE(book->isDocumentEdited());
    EXPECT_TRUE(undo->canUndo());

    book->failNextRevert = false;
    EXPECT_TRUE(book->revertToContentsOfURL(url, kArchiveType, &error));
    EXPECT_EQ(book->text, "saved");
    EXPECT_FALSE(book->isDocumentEdited());
    EXPECT_FALSE(undo->canUndo()) << "what was undone belongs to the contents that went";
}

TEST_F(DocumentTest, NonFileURLsAndMissingLocationsAreErrors)
{
    auto book = newBook(QStringLiteral("x"));
    Error error;
    // Refused for its scheme: a document is written to local files.
    EXPECT_FALSE(book->saveToURL(QUrl(QStringLiteral("https://example.com/Book.book")), kArchiveType,
                                 Document::SaveOperation::SaveAs, &error));
    EXPECT_EQ(error.code(), platform::DocumentErrorFileWriteUnsupportedURL);
    EXPECT_FALSE(book->save(&error)) << "an untitled document has nowhere to be saved";
    EXPECT_EQ(error.domain(), platform::DocumentErrorDomain);
}

TEST_F(DocumentTest, ErrorsGoToThePresenter)
{
    auto presenter = std::make_shared<CollectingPresenter>();
    // The presenter is shared by all documents. It is taken away again before the first assertion,
    // so a failing check cannot leave it in place for a later test.
    Document::setErrorPresenter(presenter);
    auto book = newBook(QStringLiteral("x"));
    book->presentError(Error(QStringLiteral("test"), 7));
    Document::setErrorPresenter(nullptr);
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0].code(), 7);
    EXPECT_EQ(presenter->documents[0], book.get());
}

TEST_F(DocumentTest, TheTypeOfAFileComesFromItsExtensionElseItsSignature)
{
    tftest::writeFile(dir.filePath(QStringLiteral("a.book")), "anything");
    tftest::writeFile(dir.filePath(QStringLiteral("b.BOOK")), "anything");
    tftest::writeFile(dir.filePath(QStringLiteral("renamed.bin")), "BOOK and more");
    tftest::writeFile(dir.filePath(QStringLiteral("noextension")), "OLDB old");
    tftest::writeFile(dir.filePath(QStringLiteral("other.txt")), "plain text");
    // A plain file with the package's extension: the extension cannot count, and the signature
    // makes it an archive.
    tftest::writeFile(dir.filePath(QStringLiteral("file.bookd")), "BOOK a file named like a package");
    QDir(dir.path()).mkdir(QStringLiteral("p.bookd"));
    // The reverse case: a folder with the archive's extension is neither an archive nor a package,
    // so it has no type.
    QDir(dir.path()).mkdir(QStringLiteral("folder.book"));
    // The extension decides first, in any case of letters, so "a.book" needs no signature. Without
    // a known extension the first bytes decide: "OLDB" gives the legacy type, and plain text gives
    // none. An empty type must come with an error.
    const struct {
        const char* name;
        QString type;
    } cases[] = {
        {"a.book", kArchiveType},
        {"b.BOOK", kArchiveType},
        {"renamed.bin", kArchiveType},
        {"noextension", QStringLiteral("com.example.book.legacy")},
        {"p.bookd", kPackageType},
        {"file.bookd", kArchiveType},   // a file is no package, whatever its name
        {"other.txt", QString()},
        {"folder.book", QString()},
        {"missing.book", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        const QString type = controller->typeForContentsOfURL(QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(c.name))), &error);
        EXPECT_EQ(type, c.type);
        if (c.type.isEmpty())
            EXPECT_EQ(error.domain(), platform::DocumentErrorDomain);
    }
    // Both the display name and the identifier itself are accepted as names.
    EXPECT_EQ(controller->typeIdentifierForName(QStringLiteral("Book Package")), kPackageType);
    EXPECT_EQ(controller->typeIdentifierForName(kArchiveType), kArchiveType);
    EXPECT_EQ(controller->defaultType(), kArchiveType);
}

TEST_F(DocumentTest, AFileOpensOnceAndHiddenDocumentsAreNotListed)
{
    const QString path = dir.filePath(QStringLiteral("Book.book"));
    tftest::writeFile(path, "BOOKcontents");
    // On this platform a symbolic link. It and the path with "/./" below name the same file in
    // other words, so comparing the paths as text would open it again.
    QFile::link(path, dir.filePath(QStringLiteral("Link.book")));

    Error error;
    auto opened = controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), &error);
    ASSERT_TRUE(opened);
    EXPECT_EQ(static_cast<BookDocument&>(*opened).text, "contents");
    EXPECT_EQ(opened->fileType(), kArchiveType);
    EXPECT_EQ(controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(dir.path() + QStringLiteral("/./Book.book")), &error),
              opened);
    EXPECT_EQ(controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Link.book"))), &error),
              opened);
    EXPECT_EQ(controller->documents().size(), 1u);

    // Made on request without being listed, even though the same file is already open; the open
    // document is not handed out in its place.
    auto hidden = controller->makeDocumentWithContentsOfURL(QUrl::fromLocalFile(path), kArchiveType, &error);
    ASSERT_TRUE(hidden);
    EXPECT_NE(hidden, opened);
    EXPECT_EQ(controller->documents().size(), 1u);

    // Closing takes the document off the list, so the file can be opened anew. The test still
    // holds the closed one, so the new document cannot have the same address.
    opened->close();
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_NE(controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), &error), opened);

    // A path that does not exist gives no document and the code for a missing file.
    EXPECT_FALSE(controller->openDocumentWithContentsOfURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.book"))), &error));
    EXPECT_EQ(error.code(), platform::DocumentErrorFileReadNoSuchFile);
}

}  // namespace

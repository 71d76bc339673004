/*
 * Gives each document test its own surroundings: SetUp points the shared storage, the settings and
 * the document's hooks at paths inside one temporary folder, and TearDown undoes this. Documents
 * come from documentWith or open, which record them so that TearDown can close them while the
 * storage and settings are still installed. Questions and errors go into vectors that a test can
 * inspect afterwards, so nothing waits for a person.
 */
#pragma once

// What the tests of the document's files share: a private cache folder, user defaults
// and administrator settings, a document controller of comic documents, the desktop's
// cache folder ($XDG_CACHE_HOME) in the test's own folder, and the document's questions
// answered by a script of answers (the default button once the script runs out).

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <bench/support/StandardComic/StandardComic.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/Documents/DocumentErrorPresenter.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QTemporaryDir>

#include <deque>

namespace documenttest {

// Keeps the errors documents present.
class CollectingPresenter : public platform::DocumentErrorPresenter {
public:
    // The document is ignored: a test sees the errors in the order they came, not whose they were.
    void presentError(const platform::Error& error, const platform::Document*) override { errors.push_back(error); }
    std::vector<platform::Error> errors;
};

class DocumentFilesTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        using namespace ToonfoldDocuments;
        // The value alone is not enough to put things back: qgetenv gives an empty array both for
        // an unset variable and for one set to nothing, so hadCache records which it was.
        previousCache = qgetenv("XDG_CACHE_HOME");
        hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(in(QStringLiteral("xdg-cache"))));
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(in(QStringLiteral("cache")), QStringLiteral("com.zorvane.toonfold"),
                                                                           in(QStringLiteral("data"))));
        defaults = std::make_shared<platform::UserDefaults>(in(QStringLiteral("defaults.plist")));
        DocumentSettings::registerDefaults(*defaults);
        DocumentSettings::setUserDefaults(defaults);
        // Nothing is written to this path here, so a test starts with no administrator settings
        // file.
        DocumentSettings::setAdministratorSettings(
            std::make_shared<AdministratorSettings>(QStringList{in(QStringLiteral("Admin Settings.plist"))}));
        controller = std::make_shared<platform::DocumentController>();
        DodudDocument::configureDocumentController(*controller);
        presenter = std::make_shared<CollectingPresenter>();
        platform::Document::setErrorPresenter(presenter);
        // The lambda holds this fixture's pointer, so TearDown has to clear the presenter before
        // the fixture is destroyed. With answers {0, 1}, the first question gets 0, the second 1,
        // and a third its own default button.
        DodudDocument::setQuestionPresenter([this](const ToonfoldDocuments::DocumentQuestion& question, const DodudDocument&) {
            asked.push_back(question);
            if (answers.empty())
                return question.defaultButton;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // Closing comes first because the hooks, settings and storage below are what the documents
        // were working with.
        for (const auto& document : opened)
            document->close();
        DodudDocument::setQuestionPresenter(nullptr);
        DodudDocument::setSoundPlayer(nullptr);
        platform::Document::setErrorPresenter(nullptr);
        ToonfoldDocuments::DocumentSettings::setUserDefaults(nullptr);
        ToonfoldDocuments::DocumentSettings::setAdministratorSettings(nullptr);
        ToonfoldDocuments::ApplicationStorage::setShared(nullptr);
        if (hadCache)
            qputenv("XDG_CACHE_HOME", previousCache);
        else
            qunsetenv("XDG_CACHE_HOME");
    }

    // Builds a path and creates nothing. The name must be relative: QTemporaryDir::filePath
    // returns an empty string for an absolute one.
    QString in(const QString& name) const { return dir.filePath(name); }

    // An untitled document with the standard comic of that many pages.
    std::shared_ptr<DodudDocument> documentWith(int pages, const QString& type = TFArchiveUTIType)
    {
        tfbench::StandardComicOptions options;
        options.pageCount = pages;
        auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(type, nullptr));
        document->setDodud(tfbench::makeStandardComic(options));
        document->setScriptData(QByteArray("{\\rtf1\\ansi PAGE 1}"));
        // The end of the range is exclusive: for 6 pages, 0 to 6 marks pages 0 to 5.
        document->markDirtyPagesFrom(0, pages);
        opened.push_back(document);
        return document;
    }
    std::shared_ptr<DodudDocument> open(const QString& path, platform::Error* error = nullptr)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        // The type is found from the file itself and a failure here is not reported; error is
        // filled by the reading step below.
        const QString type = controller->typeForContentsOfURL(url, nullptr);
        auto document = std::static_pointer_cast<DodudDocument>(controller->makeDocumentWithContentsOfURL(url, type, error));
        // A failed open returns null and is not recorded, so TearDown can close the list without
        // checking for null.
        if (document)
            opened.push_back(document);
        return document;
    }
    bool saveAs(DodudDocument& document, const QString& path, const QString& type, platform::Error* error = nullptr)
    {
        return document.saveToURL(QUrl::fromLocalFile(path), type, platform::Document::SaveOperation::SaveAs, error);
    }

    // Declared first and therefore destroyed last: the folder is still there while the members
    // below are released.
    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::DocumentController> controller;
    // Shared ownership keeps a document alive until TearDown even after the test has dropped its
    // own pointer.
    std::vector<std::shared_ptr<DodudDocument>> opened;
    std::shared_ptr<CollectingPresenter> presenter;
    std::deque<int> answers;
    std::vector<ToonfoldDocuments::DocumentQuestion> asked;
    QByteArray previousCache;
    bool hadCache = false;
};

}  // namespace documenttest

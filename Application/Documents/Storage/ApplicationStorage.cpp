/*
 * Gives the documents one object for the folders they use. Most calls go straight to the
 * ZVWorkingFolder it holds; only the template path is worked out here, from the data root.
 * shared() makes the process's storage on first use and setShared() replaces it, keeping the
 * process's working folder in step with it. Neither takes a lock.
 */
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <Application/Documents/Files/TFFileIOError.h>
#include <Application/Documents/Storage/ApplicationFolders.h>

#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <cerrno>

namespace ToonfoldDocuments {

namespace {

std::shared_ptr<ApplicationStorage>& sharedStorage()
{
    // Built on the first call, so it does not depend on the order in which other statics are
    // initialised. It starts null, which shared() takes as "make the default".
    static std::shared_ptr<ApplicationStorage> storage;
    return storage;
}

}  // namespace

ApplicationStorage::ApplicationStorage(QString workingRoot, QString applicationIdentifier, QString dataRoot)
    : ApplicationStorage(std::make_shared<ZVWorkingFolder>(std::move(workingRoot), std::move(applicationIdentifier)), std::move(dataRoot))
{
}

// The other constructor ends here too. Constructing a storage does not install it as the process's
// one; setShared() does that.
ApplicationStorage::ApplicationStorage(std::shared_ptr<ZVWorkingFolder> workingFolder, QString dataRoot)
    : m_workingFolder(std::move(workingFolder)), m_dataRoot(std::move(dataRoot))
{
    // Null and empty both select the default. The folder is looked up once, so a later change of
    // the environment does not move an existing storage.
    if (m_dataRoot.isEmpty())
        m_dataRoot = ApplicationFolders::userDataFolder();
}

std::shared_ptr<ApplicationStorage> ApplicationStorage::shared()
{
    std::shared_ptr<ApplicationStorage>& storage = sharedStorage();
    if (!storage)
        storage = std::make_shared<ApplicationStorage>(ZVWorkingFolder::shared(), QString());
    return storage;
}

// Callers that still hold the pointer of an earlier shared() keep the old storage alive and go on
// using it.
void ApplicationStorage::setShared(std::shared_ptr<ApplicationStorage> storage)
{
    // Must come before the next line, which moves from `storage`. Null resets both levels, and the
    // next shared() builds a new storage over ZVWorkingFolder::shared().
    ZVWorkingFolder::setShared(storage ? storage->workingFolder() : nullptr);
    sharedStorage() = std::move(storage);
}

QString ApplicationStorage::tempFolder(platform::Error* error)
{
    // The error's path is put together from root and identifier below, since a null result names
    // no folder.
    const QString folder = m_workingFolder->tempFolder();
    if (folder.isNull()) {
        // errno still tells why the folder could not be made.
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder,
                                                             m_workingFolder->root() + u'/' + m_workingFolder->identifier()));
    }
    return folder;
}

void ApplicationStorage::noteEntryMade(const QString& path) { m_workingFolder->noteEntryMade(path); }

QString ApplicationStorage::userTemplatesFolder() const
{
    // The computer's list is left empty because only the user's domain is asked for.
    return ApplicationFolders(m_dataRoot, {}).templatesPathForDomain(ApplicationFolders::UserDomainMask);
}

void ApplicationStorage::addDocumentTempPathForCleanup(const QString& path) { m_workingFolder->addDocumentTempPathForCleanup(path); }

const QStringList& ApplicationStorage::documentTempPathsForCleanup() const { return m_workingFolder->documentTempPathsForCleanup(); }

}  // namespace ToonfoldDocuments

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <ZVFoundation/Archive/detail/TarchiveWorkers.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr char kMagic[4] = {'d', 'F', 'n', 'T'};
constexpr char kVersion[4] = {'0', '0', '1', '1'};
// The magic as readers compare it: one little-endian word of the bytes in file order.
constexpr quint32 kMagicWord = 0x546E4664u;
constexpr qint64 kHeaderSize = sizeof(kMagic) + sizeof(kVersion);

// Reads and writes move blocks that stay in the processor's cache between the copy
// into this process and the copy out of it: larger blocks measured slower.
constexpr size_t kReadBlockSize = 64 * 1024;
constexpr size_t kFileSliceSize = 64 * 1024;
constexpr int kWriteBlockSize = 64 * 1024;
// The stream still ends on the tar default record of 10240 bytes.
constexpr int kLastBlockSize = 10240;

// The library's defaults, confined to the destination. Absolute stored paths are
// refused by our own check; the paths handed to the library are absolute by design.
constexpr int kExtractFlags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;

// The library's results that let work go on; a warning is logged at most.
bool succeeded(int result)
{
    return result == ARCHIVE_OK || result == ARCHIVE_WARN;
}

QString systemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

QString libraryMessage(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("(null)");
}

// The archive file as the library's callbacks see it.
struct ClientBlock {
    explicit ClientBlock(const QString& filePath) : path(QFile::encodeName(filePath)) {}

    QByteArray path;
    int fd = -1;
    bool created = false;
    // Bytes after the 8-byte header; only known when reading a regular file.
    qint64 payloadSize = std::numeric_limits<qint64>::max();
    std::unique_ptr<char[]> buffer;
};

bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= size_t(written);
    }
    return true;
}

ssize_t readSome(int fd, char* data, size_t length)
{
    ssize_t count;
    do {
        count = ::read(fd, data, length);
    } while (count < 0 && errno == EINTR);
    return count;
}

ssize_t readFull(int fd, char* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t count = readSome(fd, data + done, length - done);
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += size_t(count);
    }
    return ssize_t(done);
}

void setFileError(archive* a, int number, const QByteArray& path)
{
    const char* text = number != 0 ? std::strerror(number) : nullptr;
    if (text && *text)
        archive_set_error(a, number, "%s : %s", text, path.constData());
    else
        archive_set_error(a, number, "%s", path.constData());
}

int mycreate(archive* a, void* client)
{
    auto* block = static_cast<ClientBlock*>(client);
    block->fd = ::open(block->path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (block->fd < 0) {
        setFileError(a, errno, block->path);
        return ARCHIVE_FATAL;
    }
    block->created = true;
    // A file without its header is no archive: stop here rather than write a stream
    // that no reader will accept.
    if (!writeAll(block->fd, kMagic, sizeof(kMagic))) {
        const int number = errno;
        ZV_ERROR(QStringLiteral("header write failed - %1").arg(systemErrorText(number)));
        setFileError(a, number, block->path);
        return ARCHIVE_FATAL;
    }
    if (!writeAll(block->fd, kVersion, sizeof(kVersion))) {
        const int number = errno;
        ZV_ERROR(QStringLiteral("version write failed - %1").arg(systemErrorText(number)));
        setFileError(a, number, block->path);
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

la_ssize_t mywrite(archive* a, void* client, const void* buffer, size_t length)
{
    auto* block = static_cast<ClientBlock*>(client);
    if (!writeAll(block->fd, static_cast<const char*>(buffer), length)) {
        setFileError(a, errno, block->path);
        return -1;
    }
    return la_ssize_t(length);
}

int myclose(archive* a, void* client)
{
    auto* block = static_cast<ClientBlock*>(client);
    if (block->fd < 0)
        return ARCHIVE_OK;
    const int result = ::close(block->fd);
    block->fd = -1;
    // A failed close can be the first news of a failed write.
    if (result != 0 && errno != EINTR) {
        setFileError(a, errno, block->path);
        return ARCHIVE_FATAL;
    }
    return ARCHIVE_OK;
}

int myopen(archive* a, void* client)
{
    auto* block = static_cast<ClientBlock*>(client);
    block->fd = ::open(block->path.constData(), O_RDONLY | O_CLOEXEC);
    if (block->fd < 0) {
        setFileError(a, errno, block->path);
        return ARCHIVE_FATAL;
    }
    struct stat status;
    if (::fstat(block->fd, &status) == 0 && S_ISREG(status.st_mode))
        block->payloadSize = std::max<qint64>(0, qint64(status.st_size) - kHeaderSize);
    char magic[sizeof(kMagic)];
    if (readFull(block->fd, magic, sizeof(magic)) != ssize_t(sizeof(magic)) ||
        qFromLittleEndian<quint32>(magic) != kMagicWord)
        return ARCHIVE_FATAL;
    char version[sizeof(kVersion)];
    readFull(block->fd, version, sizeof(version));  // read and ignored
    return ARCHIVE_OK;
}

la_ssize_t myread(archive* a, void* client, const void** buffer)
{
    auto* block = static_cast<ClientBlock*>(client);
    const ssize_t count = readSome(block->fd, block->buffer.get(), kReadBlockSize);
    if (count < 0) {
        setFileError(a, errno, block->path);
        return -1;
    }
    *buffer = block->buffer.get();
    return count;
}

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ArchiveReader = std::unique_ptr<archive, ReaderDeleter>;
using ArchiveWriter = std::unique_ptr<archive, WriterDeleter>;
using ArchiveEntry = std::unique_ptr<archive_entry, EntryDeleter>;

// Whether `path` names a folder this process can enter; gives its canonical form.
// Sets errno the way changing into it would.
bool accessibleFolder(const QString& path, QByteArray* canonical)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (encoded.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    if (::stat(encoded.constData(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (::access(encoded.constData(), X_OK) != 0)
        return false;
    char* resolved = ::realpath(encoded.constData(), nullptr);
    if (!resolved)
        return false;
    *canonical = QByteArray(resolved);
    std::free(resolved);
    return true;
}

enum class Stop { None, AccessFailed, OpenFailed, EntryFailed, Cancelled };

struct Outcome {
    Stop stop = Stop::None;
    int errorNumber = 0;
    QString message;
    bool createdDestination = false;
    bool writingFailed = false;   // extracting: the disk failed, not the archive
    qint64 entries = 0;
};

// Where an operation gives up on a folder it cannot use.
Outcome inaccessibleFolder(const QString& path, int errorNumber)
{
    ZV_WARN(QStringLiteral("Unable to access directory: '%1").arg(path));
    Outcome outcome;
    outcome.stop = Stop::AccessFailed;
    outcome.errorNumber = errorNumber;
    return outcome;
}

bool isSameOrBelow(const QByteArray& path, const QByteArray& root)
{
    if (root == "/")
        return path.startsWith('/');
    return path == root || (path.startsWith(root) && path.at(root.size()) == '/');
}

// ---- Packing ----------------------------------------------------------------------

struct SourceItem {
    QByteArray relative;   // as found on disk
    QString name;          // the relative path as text
    QByteArray entryPath;  // what the archive stores
    bool isFolder = false; // a real folder, not a link to one
    bool isLink = false;
    int listError = 0;     // the folder could not be listed
};

SourceItem makeItem(const QByteArray& relative, bool composeNames)
{
    SourceItem item;
    item.relative = relative;
    item.name = QFile::decodeName(relative);
    item.entryPath = relative;
    // Names that are valid in the file-system encoding are stored composed; anything
    // else keeps its bytes, so that it can still be read back from the disk.
    if (composeNames && QFile::encodeName(item.name) == relative) {
        item.name = item.name.normalized(QString::NormalizationForm_C);
        item.entryPath = QFile::encodeName(item.name);
    }
    return item;
}

// Every item below `root`, each folder followed at once by everything it holds, so
// that no entry from outside a folder stands between the folder and its contents:
// extractors that set a folder's final mode and times when they meet the first entry
// outside it (GNU tar) can then fill read-only folders and keep folder times. Links
// are listed but not entered.
//
// Sorted, each folder lists its other items before its folders, each group in name
// order (the platform's literal comparison): the top-level files, such as a package's
// information list and its document, still open the archive. Unsorted, the order is
// the file system's. Gives the system error when the folder itself cannot be listed.
int listFolder(const QByteArray& root, const QByteArray& relative, bool composeNames, bool sorted,
               std::vector<SourceItem>& items)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return errno;
    std::vector<SourceItem> children;
    while (dirent* child = ::readdir(dir)) {
        const char* name = child->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        children.push_back(makeItem(relative.isEmpty() ? QByteArray(name) : relative + '/' + name, composeNames));
    }
    ::closedir(dir);
    for (SourceItem& child : children) {
        struct stat status;
        const bool known = ::lstat((root + '/' + child.relative).constData(), &status) == 0;
        child.isLink = known && S_ISLNK(status.st_mode);
        child.isFolder = known && S_ISDIR(status.st_mode);
    }
    if (sorted) {
        std::sort(children.begin(), children.end(), [](const SourceItem& a, const SourceItem& b) {
            if (a.isFolder != b.isFolder)
                return b.isFolder;
            if (const int byName = a.name.compare(b.name, Qt::CaseSensitive))
                return byName < 0;
            return a.relative < b.relative;   // names that compose alike
        });
    }
    for (SourceItem& child : children) {
        const bool isFolder = child.isFolder;
        const QByteArray path = child.relative;
        items.push_back(std::move(child));
        if (isFolder) {
            const size_t at = items.size() - 1;
            const int listError = listFolder(root, path, composeNames, sorted, items);
            items[at].listError = listError;
        }
    }
    return 0;
}

void dropExcludedFolders(std::vector<SourceItem>& items, const std::function<bool(const QString&)>& include)
{
    std::vector<SourceItem> kept;
    QStringList excluded;
    for (SourceItem& item : items) {
        const bool below = std::any_of(excluded.cbegin(), excluded.cend(), [&](const QString& folder) {
            return item.name == folder || item.name.startsWith(folder + u'/');
        });
        if (below)
            continue;
        if (item.isFolder && !include(item.name)) {
            excluded << item.name;
            continue;
        }
        kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

struct WriteRequest {
    QString sourcePath;
    QString destinationPath;
    bool sortEntries = true;
    bool composeNames = true;
    std::function<bool(const QString& relativePath)> includeFolder;  // null: every folder
    std::function<void(float fraction)> progress;                     // null: no progress
    const std::atomic<bool>* shouldContinue = nullptr;
};

void takeLibraryError(Outcome& outcome, archive* a)
{
    outcome.errorNumber = archive_errno(a);
    outcome.message = libraryMessage(a);
}

enum class EntryResult { Written, Skipped, MetadataFailed, Failed };

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

EntryResult writeContent(archive* a, const SourceItem& item, int fd, qint64 size, std::vector<char>& slice)
{
    const QByteArray name = item.name.toUtf8();
    qint64 remaining = size;
    while (remaining > 0) {
        if (slice.empty())
            slice.resize(kFileSliceSize);
        const ssize_t count = readSome(fd, slice.data(), size_t(std::min<qint64>(remaining, qint64(slice.size()))));
        if (count <= 0) {
            // A read error, or a file that shrank while it was packed: either way the
            // entry would not hold the file.
            archive_set_error(a, count < 0 ? errno : EIO, "%s", name.constData());
            ZV_ERROR(QStringLiteral("Couldn't write content of file '%1'").arg(item.name));
            return EntryResult::Failed;
        }
        if (archive_write_data(a, slice.data(), size_t(count)) < 0) {
            ZV_ERROR(QStringLiteral("Couldn't write content of file '%1'").arg(item.name));
            return EntryResult::Failed;
        }
        remaining -= count;
    }
    return EntryResult::Written;
}

EntryResult writeEntry(archive* a, const QByteArray& root, const SourceItem& item, std::vector<char>& slice)
{
    const QByteArray name = item.name.toUtf8();
    if (item.listError != 0) {
        archive_set_error(a, item.listError, "%s", name.constData());
        return EntryResult::MetadataFailed;
    }
    QByteArray diskPath = root + '/' + item.relative;
    if (item.isLink) {
        // A link is packed as what it leads to, and only when that lies in the folder.
        char* resolved = ::realpath(diskPath.constData(), nullptr);
        if (!resolved) {
            archive_set_error(a, errno, "%s", name.constData());
            return EntryResult::MetadataFailed;
        }
        diskPath = QByteArray(resolved);
        std::free(resolved);
        if (!isSameOrBelow(diskPath, root)) {
            ZV_WARN(QStringLiteral("Skipping '%1': it leads outside the folder").arg(item.name));
            return EntryResult::Skipped;
        }
    }
    struct stat status;
    if (::stat(diskPath.constData(), &status) != 0) {
        archive_set_error(a, errno, "%s", name.constData());
        return EntryResult::MetadataFailed;
    }
    // Only regular files carry data; opening anything else could wait forever.
    FileDescriptor file(S_ISREG(status.st_mode)
                            ? ::open(diskPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                            : -1);
    if (S_ISREG(status.st_mode)) {
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            archive_set_error(a, file.get() < 0 ? errno : EIO, "%s", name.constData());
            ZV_ERROR(QStringLiteral("Couldn't write content of file '%1'").arg(item.name));
            return EntryResult::Failed;
        }
    }

    ArchiveEntry entry(archive_entry_new());
    archive_entry_copy_stat(entry.get(), &status);
    archive_entry_copy_pathname(entry.get(), item.entryPath.constData());
    if (!succeeded(archive_write_header(a, entry.get()))) {
        ZV_ERROR(QStringLiteral("Couldn't write header file '%1' '%2' '%3'")
                     .arg(item.name, QFile::decodeName(item.entryPath), libraryMessage(a)));
        return EntryResult::Failed;
    }
    if (S_ISREG(status.st_mode))
        return writeContent(a, item, file.get(), qint64(status.st_size), slice);
    return EntryResult::Written;
}

// The loop is named so that the logging gate's debug filter can pick out its lines.
Outcome write_archive(const WriteRequest& request)
{
    QByteArray root;
    if (!accessibleFolder(request.sourcePath, &root))
        return inaccessibleFolder(request.sourcePath, errno);
    std::vector<SourceItem> items;
    // A folder that can be entered but not listed would give an empty archive.
    if (const int listError = listFolder(root, QByteArray(), request.composeNames, request.sortEntries, items))
        return inaccessibleFolder(request.sourcePath, listError);
    if (request.includeFolder)
        dropExcludedFolders(items, request.includeFolder);

    Outcome outcome;
    ClientBlock block(request.destinationPath);
    ArchiveWriter writer(archive_write_new());
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_set_format_option(writer.get(), "pax", "hdrcharset", "BINARY");
    archive_write_set_bytes_per_block(writer.get(), kWriteBlockSize);
    archive_write_set_bytes_in_last_block(writer.get(), kLastBlockSize);
    if (archive_write_open(writer.get(), &block, mycreate, mywrite, myclose) != ARCHIVE_OK) {
        takeLibraryError(outcome, writer.get());
        ZV_ERROR(QStringLiteral("Archive write open failed '%1'").arg(outcome.message));
        outcome.stop = Stop::OpenFailed;
        outcome.createdDestination = block.created;
        return outcome;
    }
    outcome.createdDestination = true;

    const qsizetype count = qsizetype(items.size());
    std::vector<char> slice;
    for (qsizetype i = 0; i < count && outcome.stop == Stop::None; ++i) {
        const SourceItem& item = items[size_t(i)];
        ZV_INFO(QStringLiteral("archiving file (%1) %2 of %3").arg(item.name).arg(i + 1).arg(count));
        const EntryResult result = writeEntry(writer.get(), root, item, slice);
        if (result == EntryResult::MetadataFailed || result == EntryResult::Failed) {
            // Taken now: closing the writer below replaces the library's error.
            takeLibraryError(outcome, writer.get());
            outcome.stop = Stop::EntryFailed;
            if (result == EntryResult::MetadataFailed)
                break;
        } else if (result == EntryResult::Written) {
            ++outcome.entries;
        }
        if (request.progress)
            request.progress(float(i) / float(count));
        if (outcome.stop == Stop::None && request.shouldContinue && !request.shouldContinue->load())
            outcome.stop = Stop::Cancelled;
    }

    // Closing writes the end of the stream; a failure there loses the archive's tail.
    if (archive_write_close(writer.get()) != ARCHIVE_OK && outcome.stop == Stop::None) {
        takeLibraryError(outcome, writer.get());
        outcome.stop = Stop::EntryFailed;
    }
    return outcome;
}

// ---- Extracting -------------------------------------------------------------------

// The library reads names in the locale of the calling thread; UTF-8 there keeps them
// as stored without touching the locale of the process.
class UTF8ThreadLocale {
public:
    UTF8ThreadLocale()
    {
        for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
            m_locale = ::newlocale(LC_CTYPE_MASK, name, locale_t(0));
            if (m_locale) {
                m_previous = ::uselocale(m_locale);
                return;
            }
        }
    }
    ~UTF8ThreadLocale()
    {
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    UTF8ThreadLocale(const UTF8ThreadLocale&) = delete;
    UTF8ThreadLocale& operator=(const UTF8ThreadLocale&) = delete;

private:
    locale_t m_locale = locale_t(0);
    locale_t m_previous = locale_t(0);
};

// A stored path made relative to the destination: "." steps and repeated slashes go,
// absolute paths and ".." steps are refused. An empty result names the destination.
bool confinedPath(const QByteArray& stored, QByteArray* relative, const char** why)
{
    if (stored.startsWith('/')) {
        *why = "Path is absolute";
        return false;
    }
    QByteArrayList kept;
    for (const QByteArray& part : stored.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            *why = "Path contains '..'";
            return false;
        }
        kept << part;
    }
    *relative = kept.join('/');
    return true;
}

// A link target that, from wherever the link sits, only leads down into the tree.
bool downwardLinkTarget(const QByteArray& target)
{
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    return !target.split('/').contains(QByteArray(".."));
}

struct ReadRequest {
    QString archivePath;
    QString destinationPath;
    bool extract = true;                                 // false: check and count only
    std::function<void(qint64 index)> afterEntry;        // null: nothing
    const std::atomic<bool>* shouldContinue = nullptr;
};

enum class Check { Extract, Skip, Refuse };

struct EntryCheck {
    Check check = Check::Extract;
    int errorNumber = EPERM;
    const char* why = "";
    QByteArray subject;      // what the reason is about: the entry, or a link and its target
    bool warn = false;
    bool clearedSetId = false;
};

// Decides what may happen to one entry, and points its paths into the destination.
EntryCheck checkEntry(archive_entry* entry, const QByteArray& root, qint64* declared, qint64 capacity)
{
    EntryCheck result;
    const char* stored = archive_entry_pathname(entry);
    if (!stored)
        stored = archive_entry_pathname_utf8(entry);
    result.subject = stored ? QByteArray(stored) : QByteArray();
    const auto refuse = [&](const char* why, int number = EPERM) {
        result.check = Check::Refuse;
        result.errorNumber = number;
        result.why = why;
        return result;
    };
    const auto inside = [&](const QByteArray& relative) { return root == "/" ? "/" + relative : root + '/' + relative; };

    if (!stored || !*stored)
        return refuse("Invalid empty pathname");
    QByteArray relative;
    if (!confinedPath(stored, &relative, &result.why))
        return refuse(result.why);

    const char* hardlink = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);
    if (!hardlink && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
        result.check = Check::Skip;
        result.why = "Special file";
        result.warn = true;
        return result;
    }
    if (relative.isEmpty()) {
        result.check = Check::Skip;
        result.why = "The destination itself";
        return result;
    }
    const QByteArray target = inside(relative);
    // Longer paths would make the library change the current folder to reach them.
    if (target.size() >= PATH_MAX)
        return refuse("Path is too long", ENAMETOOLONG);

    if (hardlink) {
        // A refused link names where it leads, which is what is wrong with it.
        result.subject += QByteArray(" -> ") + hardlink;
        QByteArray linked;
        const char* why = "";
        if (hardlink[0] == '/')
            return refuse("Hard link target is absolute");
        if (!confinedPath(hardlink, &linked, &why))
            return refuse("Hard link target contains '..'");
        if (linked.isEmpty())
            return refuse("Hard link to the destination itself");
        const QByteArray linkedTarget = inside(linked);
        if (linkedTarget.size() >= PATH_MAX)
            return refuse("Hard link target is too long", ENAMETOOLONG);
        archive_entry_copy_hardlink(entry, linkedTarget.constData());
    } else if (type == AE_IFLNK) {
        const char* symlink = archive_entry_symlink(entry);
        result.subject += QByteArray(" -> ") + (symlink ? symlink : "");
        if (!symlink || !downwardLinkTarget(symlink))
            return refuse("Symbolic link leads outside the destination");
    }

    // Without compression no entry can hold more than the archive does; only a sparse
    // entry could claim otherwise.
    *declared += std::max<qint64>(0, archive_entry_size(entry));
    if (*declared > capacity)
        return refuse("Entry is larger than the archive", EFBIG);

    archive_entry_copy_pathname(entry, target.constData());
    const mode_t perm = archive_entry_perm(entry);
    result.clearedSetId = (perm & (S_ISUID | S_ISGID)) != 0;
    archive_entry_set_perm(entry, perm & ~mode_t(S_ISUID | S_ISGID));
    return result;
}

// Copies one entry's data to the disk writer; false names the archive that failed.
bool copyData(archive* reader, archive* disk, archive** failed)
{
    for (;;) {
        const void* data = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader, &data, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (!succeeded(r)) {
            *failed = reader;
            return false;
        }
        if (!succeeded(archive_write_data_block(disk, data, size, offset))) {
            *failed = disk;
            return false;
        }
    }
}

// The loop is named so that the logging gate's debug filter can pick out its lines.
Outcome read_archive(const ReadRequest& request)
{
    QByteArray root;
    if (!accessibleFolder(request.destinationPath, &root))
        return inaccessibleFolder(request.destinationPath, errno);
    const UTF8ThreadLocale utf8;

    Outcome outcome;
    ClientBlock block(request.archivePath);
    block.buffer.reset(new char[kReadBlockSize]);
    ArchiveReader reader(archive_read_new());
    // The tar family only: ustar, pax, GNU and old v7 tar, which every archive of this
    // program and of its first version uses. No compression filters.
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_read_open(reader.get(), &block, myopen, myread, myclose) != ARCHIVE_OK) {
        ZV_ERROR(QStringLiteral("Archive failure '%1'").arg(reader ? libraryMessage(reader.get()) : QStringLiteral("(null)")));
        outcome.stop = Stop::OpenFailed;
        return outcome;
    }
    ArchiveWriter disk(request.extract ? archive_write_disk_new() : nullptr);
    if (disk)
        archive_write_disk_set_options(disk.get(), kExtractFlags);

    const auto damaged = [&](const QString& what, archive* failed) {
        takeLibraryError(outcome, failed);
        outcome.writingFailed = failed == disk.get();
        ZV_ERROR(QStringLiteral("Error while extracting %1").arg(what));
        ZV_ERROR(QStringLiteral("Archive failure '%1'").arg(outcome.message));
        outcome.stop = Stop::EntryFailed;
    };

    qint64 declared = 0;
    while (outcome.stop == Stop::None) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        // A header that cannot be read is a damaged tail like any other.
        if (!succeeded(next)) {
            damaged(QStringLiteral("the header after entry %1").arg(outcome.entries), reader.get());
            break;
        }
        const char* storedName = archive_entry_pathname(entry);
        const QString name = storedName ? QFile::decodeName(storedName) : QStringLiteral("(null)");
        if (next == ARCHIVE_WARN)
            ZV_WARN(QStringLiteral("Archive entry %1: %2").arg(name, libraryMessage(reader.get())));
        ZV_DEBUG(QStringLiteral("Archive entry %1").arg(name));

        const EntryCheck check = checkEntry(entry, root, &declared, block.payloadSize);
        if (check.check == Check::Refuse) {
            archive_set_error(reader.get(), check.errorNumber, "%s: %s", check.why, check.subject.constData());
            damaged(name, reader.get());
            break;
        }
        if (check.check == Check::Skip) {
            if (check.warn)
                ZV_WARN(QStringLiteral("Skipping archive entry %1: %2").arg(name, QString::fromUtf8(check.why)));
        } else if (!disk) {
            if (!succeeded(archive_read_data_skip(reader.get()))) {
                damaged(name, reader.get());
                break;
            }
        } else {
            if (check.clearedSetId)
                ZV_WARN(QStringLiteral("Extracting archive entry %1 without its set-id bits").arg(name));
            archive* failed = disk.get();
            const bool created = succeeded(archive_write_header(disk.get(), entry));
            bool written = created && copyData(reader.get(), disk.get(), &failed);
            // Finishing applies what the header asked for, even after a short entry.
            if (!succeeded(archive_write_finish_entry(disk.get())) && written) {
                written = false;
                failed = disk.get();
            }
            if (!written) {
                // A file cut short must not pass for the whole one.
                if (created && archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry))
                    ::unlink(archive_entry_pathname(entry));
                damaged(name, failed);
                break;
            }
        }
        if (request.afterEntry)
            request.afterEntry(outcome.entries);
        ++outcome.entries;
        if (request.shouldContinue && !request.shouldContinue->load())
            outcome.stop = Stop::Cancelled;
    }
    if (disk && archive_write_close(disk.get()) != ARCHIVE_OK)
        ZV_WARN(QStringLiteral("Archive failure '%1'").arg(libraryMessage(disk.get())));
    return outcome;
}

ZVFileIOError fileError(qint32 code, const QString& path, int systemError, const QString& message = QString())
{
    // The underlying error of a file error is the thread's errno of the moment.
    errno = systemError > 0 ? systemError : 0;
    return ZVFileIOError::fileIOError(code, path, message);
}

// A failure the library reported, as a file error for `path` with one of the domain's
// codes: the library's number, a system error number, becomes the underlying error,
// and its message goes into the description the user sees.
platform::Error libraryError(qint32 code, const QString& path, int systemError, const QString& message,
                             const QString& what)
{
    return fileError(code, path, systemError, message).withLocalizedDescription(what.arg(message));
}

platform::Error packingError(const Outcome& outcome, const QString& path)
{
    return libraryError(ZVFileIOErrorWriteData, path, outcome.errorNumber, outcome.message,
                        QStringLiteral("The archive could not be written: %1"));
}

platform::Error extractionError(const Outcome& outcome, const QString& path)
{
    // The disk failed with a system error (no room, no access); its refusals of an
    // entry (one that would be written through a link) carry none and count as the
    // archive's fault.
    if (outcome.writingFailed && outcome.errorNumber > 0)
        return libraryError(ZVFileIOErrorWriteData, path, outcome.errorNumber, outcome.message,
                            QStringLiteral("The archive could not be extracted: %1"));
    // The library gives a damaged stream the number of an invalid byte sequence (its
    // "file format" number here), which names no system error.
    return libraryError(ZVFileIODamagedData, path, outcome.errorNumber == EILSEQ ? 0 : outcome.errorNumber,
                        outcome.message, QStringLiteral("The archive could not be extracted: %1"));
}

// Hands one message to the archiver's delegate of the moment, on the main thread. Once
// the application quits nothing is delivered: a question keeps its default answer.
void tellDelegate(const std::shared_ptr<ZVTarchive>& archiver, std::function<void(ZVTarchiveDelegate*)> message,
                  bool wait)
{
    ZVFoundation::TarchiveWorkers::shared().deliver([archiver, message = std::move(message)] {
        if (ZVTarchiveDelegate* delegate = archiver->delegate())
            message(delegate);
    }, wait);
}

QStringList folderContents(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Undoes a failed or cancelled extraction: a folder that was empty before goes
// entirely; in one that was not, only the items the extraction added go.
void removeExtracted(const QString& destination, const QStringList& before)
{
    QDir folder(destination);
    if (before.isEmpty()) {
        folder.removeRecursively();
        return;
    }
    for (const QString& name : folderContents(destination)) {
        if (before.contains(name))
            continue;
        const QString path = folder.filePath(name);
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

}  // namespace

// ---- Class operations -------------------------------------------------------------

bool ZVTarchive::archivePath(const QString& path, const QString& toPath, ZVTarchiveDelegate* progressDelegate,
                             ProgressSelector progressSelector, platform::Error* error)
{
    std::function<void(double)> progress;
    if (progressDelegate && progressSelector)
        progress = [&](double fraction) { (progressDelegate->*progressSelector)(nullptr, fraction); };
    return archivePathWithProgress(path, toPath, progress, error);
}

bool ZVTarchive::archivePathWithProgress(const QString& path, const QString& toPath, const std::function<void(double)>& progress,
                                         platform::Error* error)
{
    WriteRequest request;
    request.sourcePath = path;
    request.destinationPath = toPath;
    const bool answers = bool(progress);
    if (answers)
        request.progress = [&](float fraction) { progress(fraction); };

    const Outcome outcome = write_archive(request);
    switch (outcome.stop) {
    case Stop::AccessFailed:
        platform::setError(error, fileError(ZVFileIOErrorAccessFolder, path, outcome.errorNumber));
        return false;
    case Stop::OpenFailed:
        platform::setError(error, packingError(outcome, toPath));
        return false;
    default:
        break;
    }
    // The document finishes its save on 1.0, so it comes after a failure too.
    if (answers)
        progress(1.0);
    if (outcome.stop != Stop::None) {
        platform::setError(error, packingError(outcome, toPath));
        return false;
    }
    platform::setError(error, platform::Error());
    return true;
}

bool ZVTarchive::unarchivePath(const QString& path, const QString& toPath, ZVTarchiveDelegate* progressDelegate,
                               platform::Error* error)
{
    ReadRequest request;
    request.archivePath = path;
    request.destinationPath = toPath;
    const Outcome outcome = read_archive(request);
    switch (outcome.stop) {
    case Stop::AccessFailed:
        platform::setError(error, fileError(ZVFileIOErrorAccessFolder, toPath, outcome.errorNumber));
        return false;
    case Stop::None:
        platform::setError(error, platform::Error());
        return true;
    case Stop::OpenFailed:
        platform::setError(error, platform::Error());
        return false;
    default:
        break;
    }
    const bool accepted = progressDelegate &&
                          progressDelegate->unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(nullptr, path);
    platform::setError(error, accepted ? platform::Error() : extractionError(outcome, path));
    return accepted;
}

// ---- Background interface ---------------------------------------------------------

// Background work runs on threads of the archive's own (TarchiveWorkers), joined at the
// latest when the application object goes. Packing in flight then finishes, so the file
// is whole; extraction in flight is cancelled and removes what it added. Neither tells
// the delegate anything once the application quits.
void ZVTarchive::archiveInBackground(bool inBackground, const QString& fromPath, const QString& toPath)
{
    std::shared_ptr<ZVTarchive> self = shared_from_this();
    setShouldContinue(true);
    if (!inBackground) {
        _archivePath(fromPath, toPath);
        return;
    }
    if (!ZVFoundation::TarchiveWorkers::shared().start([self, fromPath, toPath] { self->_archivePath(fromPath, toPath); },
                                                       {})) {
        setShouldContinue(false);
        ZV_ERROR(QStringLiteral("Archive of '%1' not started: the application is quitting").arg(fromPath));
    }
}

void ZVTarchive::unarchiveInBackground(bool inBackground, const QString& fromPath, const QString& toPath,
                                       bool forProgress)
{
    std::shared_ptr<ZVTarchive> self = shared_from_this();
    setShouldContinue(true);
    if (!inBackground) {
        _unarchivePath(fromPath, toPath, forProgress);
        return;
    }
    if (!ZVFoundation::TarchiveWorkers::shared().start(
            [self, fromPath, toPath, forProgress] { self->_unarchivePath(fromPath, toPath, forProgress); },
            [self] { self->setShouldContinue(false); })) {
        setShouldContinue(false);
        ZV_ERROR(QStringLiteral("Extraction of '%1' not started: the application is quitting").arg(fromPath));
    }
}

void ZVTarchive::_archivePath(const QString& fromPath, const QString& toPath)
{
    std::shared_ptr<ZVTarchive> self = shared_from_this();
    const auto tell = [self](std::function<void(ZVTarchiveDelegate*)> message, bool wait) {
        tellDelegate(self, std::move(message), wait);
    };

    WriteRequest request;
    request.sourcePath = fromPath;
    request.destinationPath = toPath;
    request.sortEntries = false;
    request.composeNames = false;
    request.shouldContinue = &m_shouldContinue;
    request.includeFolder = [&](const QString& relativePath) {
        bool include = true;
        tell([&](ZVTarchiveDelegate* delegate) {
            include = delegate->archiveShouldIncludeDirectoryInPackage(self.get(), relativePath);
        }, true);
        return include;
    };
    request.progress = [&](float fraction) {
        tell([self, fraction](ZVTarchiveDelegate* delegate) { delegate->archiveProgressForArchive(self.get(), fraction); },
             false);
    };

    const Outcome outcome = write_archive(request);
    if (outcome.stop == Stop::None) {
        request.progress(1.0f);
        tell([self, toPath](ZVTarchiveDelegate* delegate) { delegate->archiveWasSuccessfulForPath(self.get(), toPath); },
             false);
        return;
    }
    // Besides the log line of the open itself, the bare text on standard error.
    if (outcome.stop == Stop::OpenFailed)
        std::fputs("archive_write_open failed\n", stderr);
    // Only a file this work wrote is removed; an unreachable source leaves any old
    // file alone.
    if (outcome.createdDestination)
        QFile::remove(toPath);
    if (outcome.stop == Stop::Cancelled)
        tell([self, toPath](ZVTarchiveDelegate* delegate) { delegate->archiverDidCancelFileAtPath(self.get(), toPath); },
             true);
    else
        tell([self, toPath](ZVTarchiveDelegate* delegate) { delegate->archiveDidFailForPath(self.get(), toPath); },
             false);
}

void ZVTarchive::_unarchivePath(const QString& fromPath, const QString& toPath, bool forProgress)
{
    std::shared_ptr<ZVTarchive> self = shared_from_this();
    const auto tell = [self](std::function<void(ZVTarchiveDelegate*)> message, bool wait) {
        tellDelegate(self, std::move(message), wait);
    };
    const QStringList before = folderContents(toPath);

    ReadRequest request;
    request.archivePath = fromPath;
    request.destinationPath = toPath;
    request.shouldContinue = &m_shouldContinue;

    Outcome outcome;
    if (forProgress) {
        // The first pass checks every entry and counts them.
        request.extract = false;
        outcome = read_archive(request);
        const qint64 total = outcome.entries;
        request.extract = true;
        // The count is kept by value: the callback outlives this block.
        request.afterEntry = [&, total](qint64 index) {
            const double fraction = double(index + 1) / double(total);
            tell([self, fraction](ZVTarchiveDelegate* delegate) { delegate->unarchiveProgress(self.get(), fraction); },
                 false);
        };
    }
    if (outcome.stop == Stop::None)
        outcome = read_archive(request);

    switch (outcome.stop) {
    case Stop::None:
        tell([self, fromPath, toPath](ZVTarchiveDelegate* delegate) {
            delegate->unarchiveWasSuccessfulFromPath(self.get(), fromPath, toPath);
        }, false);
        return;
    case Stop::Cancelled:
        removeExtracted(toPath, before);
        tell([self, toPath](ZVTarchiveDelegate* delegate) { delegate->archiverDidCancelFileAtPath(self.get(), toPath); },
             true);
        return;
    default:
        if (outcome.stop != Stop::AccessFailed)
            removeExtracted(toPath, before);
        tell([self, fromPath, toPath](ZVTarchiveDelegate* delegate) {
            delegate->unarchiveDidFailFromPath(self.get(), fromPath, toPath);
        }, false);
        return;
    }
}

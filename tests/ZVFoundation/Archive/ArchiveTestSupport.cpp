/*
 * Supplies the archive tests with repeatable input and with ways to look at results without the
 * code under test. Folder trees become maps that can be compared, and archives are read either
 * through libarchive or block by block as raw tar. craftArchive goes the other way and writes
 * archives entry by entry, including links, devices and sparse files. Its archives carry eight
 * bytes before the tar stream, which entryPaths skips, while tarHeaders expects a stream that
 * starts at the first tar block.
 */
#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <cstring>
#include <random>
#include <stdexcept>

namespace archivetest {

void makeFolder(const QString& root, const QString& relative)
{
    QDir().mkpath(root + u'/' + relative);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The same seed gives the same bytes on each run, because the standard fixes this generator's
    // sequence.
    std::mt19937_64 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        const quint64 value = generator();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    // The last size % 8 bytes take one draw each: for 11 bytes, one whole word and then three
    // single draws.
    for (; i < size; ++i)
        bytes[i] = char(generator());
    return bytes;
}

// Maps each relative path to "d" for a folder, "l:" and the target for a link, or the SHA-256
// digest and size for a file, so comparing two maps compares two trees by content.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        // Links are tested first because isDir follows them, and a link to a folder would
        // otherwise be recorded as a folder.
        if (info.isSymLink())
            items.insert(relative, QStringLiteral("l:") + info.symLinkTarget());
        else if (info.isDir())
            items.insert(relative, QStringLiteral("d"));
        else
            items.insert(relative, QString::fromLatin1(
                                       QCryptographicHash::hash(tftest::readFile(info.filePath()), QCryptographicHash::Sha256)
                                           .toHex()) +
                                       u' ' + QString::number(info.size()));
    }
    return items;
}

QStringList entryPaths(const QString& archivePath)
{
    const QByteArray bytes = tftest::readFile(archivePath);
    QStringList paths;
    archive* reader = archive_read_new();
    archive_read_support_format_tar(reader);
    // The size is checked before 8 is subtracted, since a shorter file would give a huge unsigned
    // length. The reader uses the memory of bytes without copying it, so bytes must outlive the
    // reader.
    if (bytes.size() < 8 || archive_read_open_memory(reader, bytes.constData() + 8, size_t(bytes.size() - 8)) != ARCHIVE_OK) {
        archive_read_free(reader);
        return paths;
    }
    archive_entry* entry = nullptr;
    // A damaged header ends the loop just like the end of the archive, and the names read until
    // then are returned.
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK)
        paths << QString::fromUtf8(archive_entry_pathname(entry));
    archive_read_free(reader);
    return paths;
}

std::vector<TarHeader> tarHeaders(const QByteArray& stream)
{
    std::vector<TarHeader> headers;
    qint64 at = 0;
    while (at + 512 <= stream.size()) {
        const QByteArray block = stream.mid(at, 512);
        // A block of zeros marks the end of a tar stream.
        if (block.count('\0') == 512)
            break;
        TarHeader header;
        header.offset = at;
        // A name that fills all 100 bytes has no terminating zero, so the length is bounded.
        header.name = QByteArray(block.constData(), qsizetype(strnlen(block.constData(), 100)));
        header.type = block.at(156);
        header.magic = block.mid(257, 8);
        QByteArray size = block.mid(124, 12);
        // The size is octal text padded with zeros or blanks. Text that does not parse as octal
        // gives 0.
        header.size = size.replace('\0', ' ').trimmed().toLongLong(nullptr, 8);
        header.data = stream.mid(at + 512, header.size);
        headers.push_back(header);
        // Data is padded to whole blocks: 700 bytes take (700 + 511) / 512 = 2 blocks, so the next
        // header is 512 + 1024 bytes further on.
        at += 512 + (header.size + 511) / 512 * 512;
    }
    return headers;
}

namespace {

la_ssize_t appendToByteArray(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
    // Reporting the full length tells libarchive that nothing is left to write again.
    return la_ssize_t(length);
}

}  // namespace

QByteArray craftArchive(const std::vector<CraftedEntry>& entries)
{
    QByteArray bytes("dFnT0011");
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_open(writer, &bytes, nullptr, appendToByteArray, nullptr);
    for (const CraftedEntry& crafted : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, crafted.path.constData());
        archive_entry_set_filetype(entry, crafted.type);
        archive_entry_set_perm(entry, crafted.perm);
        // A fixed time keeps the archive the same from run to run.
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (!crafted.symlink.isEmpty())
            archive_entry_copy_symlink(entry, crafted.symlink.constData());
        if (!crafted.hardlink.isEmpty())
            archive_entry_copy_hardlink(entry, crafted.hardlink.constData());
        if (crafted.rdev != 0)
            archive_entry_set_rdev(entry, crafted.rdev);
        // A sparse entry declares its full size but stores data only at the start; the remainder
        // is a hole. Otherwise only a regular file that is not a hard link gets a size.
        if (crafted.sparseSize >= 0) {
            archive_entry_set_size(entry, crafted.sparseSize);
            archive_entry_sparse_add_entry(entry, 0, crafted.content.size());
        } else if (crafted.type == 0100000 && crafted.hardlink.isEmpty()) {
            archive_entry_set_size(entry, crafted.content.size());
        }
        archive_write_header(writer, entry);
        if (!crafted.content.isEmpty())
            archive_write_data(writer, crafted.content.constData(), size_t(crafted.content.size()));
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive into bytes, so it must come before the return.
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

void RecordingDelegate::progress(ZVTarchive* sender, double fraction)
{
    EXPECT_EQ(sender, nullptr);
    fractions.push_back(fraction);
}

bool RecordingDelegate::unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive* sender, const QString& path)
{
    EXPECT_EQ(sender, nullptr);
    // Records the path and gives the reply that the test has chosen in advance.
    questions << path;
    return answer;
}

ProcessState ProcessState::now()
{
    // With a null locale setlocale only reports the current one. The text is copied because a
    // later call may overwrite it.
    return {QDir::currentPath(), QByteArray(std::setlocale(LC_ALL, nullptr))};
}

}  // namespace archivetest

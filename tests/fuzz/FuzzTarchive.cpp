// The single-file package archive. Whatever the stream says, nothing is written outside
// the destination folder: the destination lies three folders deep in a private folder,
// so that names climbing out with "..", and links leading out, would show up beside it.
// Inside, only files, folders and links that lead down remain.

#include "FuzzSupport.h"

#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/Archive/ZVTarchiveDelegate.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps what came before a damaged tail, so that the entries up to it stay on disk and
// are checked too.
class KeepingDelegate : public ZVTarchiveDelegate {
public:
    bool unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive*, const QString&) override { return true; }
};

// Gives every header of the tar stream (after the 8-byte magic) its right checksum, so
// that the fuzzer's changes to names, types, sizes and link targets reach the reader
// instead of all being refused for their checksum.
void fixChecksums(QByteArray& data)
{
    constexpr qsizetype block = 512, magic = 8;
    qsizetype position = magic;
    while (position + block <= data.size()) {
        char* header = data.data() + position;
        if (std::all_of(header, header + block, [](char c) { return c == 0; }))
            break;
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (qsizetype i = 0; i < block; ++i)
            sum += static_cast<unsigned char>(header[i]);
        std::snprintf(header + 148, 8, "%06o", sum & 0777777);
        header[155] = ' ';
        // The entry's size, octal; anything else ends the walk.
        qint64 size = 0;
        for (int i = 124; i < 136 && header[i] >= '0' && header[i] <= '7'; ++i)
            size = size * 8 + (header[i] - '0');
        if (size > data.size())
            break;
        position += block + (size + block - 1) / block * block;
    }
}

bool leadsDown(const QFileInfo& link, const QString& destination)
{
    const QString target = link.symLinkTarget();
    const QString clean = QDir::cleanPath(target);
    return !target.isEmpty() && (clean == destination || clean.startsWith(destination + u'/'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = fuzzsupport::freshFolder();
    const QString destination = root + QStringLiteral("/a/b/c/destination");
    fuzzsupport::require(QDir().mkpath(destination), "the destination can be made");
    QByteArray input = fuzzsupport::bytes(data, size);
    fixChecksums(input);
    const QString archive = fuzzsupport::writeFile(root, QStringLiteral("a/b/c/package.zvtar"), input);

    KeepingDelegate delegate;
    platform::Error error;
    (void)ZVTarchive::unarchivePath(archive, destination, &delegate, &error);

    const QStringList expected = {root + QStringLiteral("/a"), root + QStringLiteral("/a/b"), root + QStringLiteral("/a/b/c"),
                                  destination, archive};
    for (const QString& entry : fuzzsupport::entriesBelow(root)) {
        if (!entry.startsWith(destination + u'/')) {
            fuzzsupport::require(expected.contains(entry), "nothing is written outside the destination", entry);
            continue;
        }
        const QFileInfo info(entry);
        if (info.isSymLink())
            fuzzsupport::require(leadsDown(info, destination), "links lead down", entry + QStringLiteral(" -> ") + info.symLinkTarget());
        else
            fuzzsupport::require(info.isFile() || info.isDir(), "only files, folders and links are made", entry);
    }
    return 0;
}

// tarchive_bench pack <folder> <archive> | unpack <archive> <folder>
// Runs one archiver operation, for tarchive_vs_bsdtar.sh to time.

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <QFile>

#include <cstdio>
#include <cstring>

// Exits with 2 on wrong arguments, with 1 when the archiver fails, its reason going to standard
// error, and with 0 on success.
int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is compared only when it exists.
    if (argc != 4 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0)) {
        std::fprintf(stderr, "usage: %s pack <folder> <archive> | unpack <archive> <folder>\n", argv[0]);
        return 2;
    }
    const QString from = QFile::decodeName(argv[2]);
    const QString to = QFile::decodeName(argv[3]);
    platform::Error error;
    // Whatever is not pack must be unpack here, as the check above lets no other word through.
    const bool done = std::strcmp(argv[1], "pack") == 0 ? ZVTarchive::archivePath(from, to, nullptr, nullptr, &error)
                                                        : ZVTarchive::unarchivePath(from, to, nullptr, &error);
    if (!done) {
        std::fprintf(stderr, "%s failed: %s\n", argv[1], qPrintable(error.localizedFailureReason()));
        return 1;
    }
    return 0;
}

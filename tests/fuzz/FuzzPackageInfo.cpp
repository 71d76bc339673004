// A package's "Info.plist", read the way opening a package reads it: whatever the file
// holds, the version gate answers, and the dirty pages it gives name pages of the comic,
// each once.

#include "FuzzSupport.h"

#include <Application/Documents/Files/PackageInfo.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <QSet>

using ToonfoldDocuments::PackageInfo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString package = fuzzsupport::freshFolder();
    fuzzsupport::writeFile(package, QStringLiteral("Info.plist"), fuzzsupport::bytes(data, size));
    platform::Error error;
    const std::optional<platform::ValueMap> info = Dodud::infoPListForPath(package, &error);
    if (!info) {
        fuzzsupport::require(!error.domain().isEmpty(), "no information list comes with an error");
        return 0;
    }
    PackageInfo::versionOfInfo(*info);
    constexpr qint64 pageCount = 7;
    const QList<qint64> dirty = PackageInfo::dirtyPageIndexesOfInfo(*info, pageCount);
    QSet<qint64> seen;
    for (const qint64 index : dirty) {
        fuzzsupport::require(index >= 0 && index < pageCount, "a dirty page names a page", QString::number(index));
        fuzzsupport::require(!seen.contains(index), "a dirty page is listed once", QString::number(index));
        seen.insert(index);
    }
    return 0;
}

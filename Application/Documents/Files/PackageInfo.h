#pragma once

// The descriptive files of a comic package: "Contents/PkgInfo" and "Info.plist" (the
// model version, the pages whose thumbnails were out of date, the first page's panels,
// the default picture filter, and the sibling product's keys when asked for), and what
// opening a package reads back from them.

#include <Platform/Core/Error.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Dodud;

namespace ToonfoldDocuments {

inline const QString ModelVersionKey = QStringLiteral("ModelVersion");
inline const QString DirtyPagesKey = QStringLiteral("dirtyPages");
inline const QString HasPanelsKey = QStringLiteral("hasPanels");
inline const QString PanelsKey = QStringLiteral("panels");
inline const QString ImageFilterIDKey = QStringLiteral("imageFilterID");
inline const QString ImageFilterParameterKey = QStringLiteral("imageFilterParameter");
inline const QString IAPIdentifierKey = QStringLiteral("IAPIdentifier");
inline const QString IsLandscapeKey = QStringLiteral("isLandscape");
// The highest model version this program reads, and the one it writes.
inline constexpr qint64 CurrentModelVersion = 300;
// The template store of the sibling product, named in packages written for it.
inline const QString Panelpop2IAPIdentifier = QStringLiteral("com.zorvane.panelpop2.templates");
// "Contents/PkgInfo": the package's type and creator, both unknown.
inline const QByteArray PkgInfoContents = QByteArrayLiteral("????????");

class PackageInfo {
public:
    PackageInfo() = delete;

    // The information list of the comic in writing order. `dirtyPageIndexes` are the
    // indexes of the pages whose thumbnails are out of date. A comic without pages has
    // no panels, and its orientation is its page format's.
    static platform::PropertyListSerialization::OrderedDictionary infoForDodud(const Dodud& dodud,
                                                                               const QList<qint64>& dirtyPageIndexes,
                                                                               bool emitPanelpop2Keys);
    // Writes the list as an XML property list at the path, beside the file first and
    // then swapped in. False with a -1004 file error for the path otherwise.
    static bool writeInfoPList(const platform::PropertyListSerialization::OrderedDictionary& info, const QString& path,
                               platform::Error* error = nullptr);
    // Makes "Contents" in the package (-1001 for its path when it cannot) and writes
    // "PkgInfo" in it (-1004 for that path).
    static bool writeContents(const QString& packagePath, platform::Error* error = nullptr);

    // --- Reading

    enum class Version {
        Supported,   // "ModelVersion" up to the current one, or none (an older package)
        Future,      // a version this program does not understand
    };
    // What the list's "ModelVersion" says. A value that is no number (a string, a list)
    // cannot be a version this program wrote: it counts as a future version, so such a
    // package is refused instead of being read as whatever it might be.
    static Version versionOfInfo(const platform::ValueMap& info);
    // The indexes listed under "dirtyPages" that name a page: integers from 0 to
    // pageCount - 1, each once, in the list's order. Anything else is skipped (logged).
    static QList<qint64> dirtyPageIndexesOfInfo(const platform::ValueMap& info, qint64 pageCount);
};

}  // namespace ToonfoldDocuments

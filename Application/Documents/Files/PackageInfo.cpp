/*
 * Builds and writes the descriptive files of a package and interprets the values read back from
 * its information list. On the writing side, infoForDodud gathers entries from the comic in a
 * fixed order and writeInfoPList turns that list into a file, while writeContents works on its
 * own. On the reading side, a parsed map is judged for its version and its dirty page indexes are
 * filtered against the real page count. The class holds no state, and both sides share the key
 * constants, so a renamed key changes what is written and what is understood together.
 */
#include <Application/Documents/Files/PackageInfo.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/GeometryText.h>

#include <QDir>
#include <QSet>

#include <cerrno>
#include <cmath>

namespace ToonfoldDocuments {

namespace {

const QString CenterKey = QStringLiteral("center");
const QString SizeKey = QStringLiteral("size");
const QString AngleKey = QStringLiteral("angle");

// The package is written into a fresh folder that is synced as a whole when it is
// swapped in, so its files are not synced one by one.
bool writeFileAtomically(const QString& path, const QByteArray& data)
{
    return ZVAdditions::writeFileUnsynced(path, data);
}

// Fills in the error and returns false, so that a caller can report and leave in one statement.
bool fail(platform::Error* error, qint32 code, const QString& path)
{
    platform::setError(error, ZVFileIOError::fileIOError(code, path));
    return false;
}

// The "hasPanels" and "panels" entries: the panels standing directly on the page, in
// element order (those inside groups belong to the group's layout, not the page's).
platform::ValueList panelsOfPage(const Page& page)
{
    platform::ValueList panels;
    for (const auto& element : page.elements()) {
        // The cast serves as a type test only; position, size and angle are read through the
        // element itself. A null element fails the cast too and is passed over.
        if (!std::dynamic_pointer_cast<Panel>(element))
            continue;
        // Center and size are stored as text in the NSStringFromPoint and NSStringFromSize forms,
        // the angle as a plain value.
        panels.append(platform::Value(platform::ValueMap{
            {CenterKey, platform::Value(platform::NSStringFromPoint(element->center()))},
            {SizeKey, platform::Value(platform::NSStringFromSize(element->size()))},
            {AngleKey, platform::Value(element->angle())},
        }));
    }
    return panels;
}

}  // namespace

platform::PropertyListSerialization::OrderedDictionary PackageInfo::infoForDodud(const Dodud& dodud,
                                                                                 const QList<qint64>& dirtyPageIndexes,
                                                                                 bool emitPanelpop2Keys)
{
    platform::PropertyListSerialization::OrderedDictionary info;
    // At most eight entries are appended below, so the list does not grow past this reservation.
    info.reserve(10);
    info.append({ModelVersionKey, platform::Value(qint64(CurrentModelVersion))});
    // The key is left out when no page is dirty; dirtyPageIndexesOfInfo reads a missing key as an
    // empty list.
    if (!dirtyPageIndexes.isEmpty()) {
        platform::ValueList dirty;
        QStringList logged;
        for (const qint64 index : dirtyPageIndexes) {
            dirty.append(platform::Value(index));
            logged << QString::number(index);
        }
        ZV_INFO(QStringLiteral("Noting dirty pages: (%1)").arg(logged.join(QStringLiteral(", "))));
        info.append({DirtyPagesKey, platform::Value(dirty)});
    }
    // Null stands for a comic without pages, and both the panel list and the orientation below
    // test for it.
    const std::shared_ptr<Page> firstPage = dodud.pages().empty() ? nullptr : dodud.pages().front();
    const platform::ValueList panels = firstPage ? panelsOfPage(*firstPage) : platform::ValueList();
    // Written in either case, so a reader can tell "no panels" from the flag alone; the list
    // itself follows only when it has entries.
    info.append({HasPanelsKey, platform::Value(!panels.isEmpty())});
    if (!panels.isEmpty())
        info.append({PanelsKey, platform::Value(panels)});
    if (const auto& stylesheet = dodud.stylesheet()) {
        if (const auto style = stylesheet->styleWithName(QStringLiteral("default"), QStringLiteral("Image"))) {
            const platform::Value filterID = style->valueForUndefinedKey(u"image_filterID");
            // The parameter is looked up only once a filter ID is present, so the list never
            // carries a parameter without its filter.
            if (!filterID.isNilOrNull()) {
                info.append({ImageFilterIDKey, filterID});
                const platform::Value parameter = style->valueForUndefinedKey(u"image_filterParameter");
                if (!parameter.isNilOrNull())
                    info.append({ImageFilterParameterKey, parameter});
            }
        }
    }
    if (emitPanelpop2Keys) {
        info.append({IAPIdentifierKey, platform::Value(Panelpop2IAPIdentifier)});
        bool landscape = false;
        if (firstPage) {
            const platform::Rect frame = firstPage->frame();
            // The comparison is strict, so a square page of 500 by 500 is not landscape. With
            // neither a page nor a page format the value stays false.
            landscape = frame.size.width > frame.size.height;
        } else if (dodud.pageFormat()) {
            landscape = !dodud.pageFormat()->portrait();
        }
        info.append({IsLandscapeKey, platform::Value(landscape)});
    }
    return info;
}

bool PackageInfo::writeInfoPList(const platform::PropertyListSerialization::OrderedDictionary& info, const QString& path,
                                 platform::Error* error)
{
    const QByteArray data = platform::PropertyListSerialization::dataWithOrderedDictionary(info, platform::PropertyListFormat::XML);
    // Empty data is taken as a failed serialization and is caught before the write, so no empty
    // list is put at the path. Both failures give the same error.
    if (data.isEmpty() || !writeFileAtomically(path, data)) {
        ZV_ERROR(QStringLiteral("couldn't write plist to file: %1").arg(path));
        return fail(error, ZVFileIOErrorWriteData, path);
    }
    return true;
}

bool PackageInfo::writeContents(const QString& packagePath, platform::Error* error)
{
    ZV_INFO(QStringLiteral("Creating Contents dir..."));
    const QString contents = QDir(packagePath).filePath(QStringLiteral("Contents"));
    // mkpath also succeeds when the folder is already there, so an existing "Contents" is no
    // error.
    if (!QDir().mkpath(contents)) {
        ZV_ERROR(QStringLiteral("couldn't create directory: %1").arg(contents));
        return fail(error, ZVFileIOErrorCreateFolder, contents);
    }
    ZV_INFO(QStringLiteral("Creating PkgInfo..."));
    const QString pkgInfo = QDir(contents).filePath(QStringLiteral("PkgInfo"));
    if (!writeFileAtomically(pkgInfo, PkgInfoContents)) {
        ZV_ERROR(QStringLiteral("couldn't write data to path: %1").arg(pkgInfo));
        return fail(error, ZVFileIOErrorWriteData, pkgInfo);
    }
    return true;
}

PackageInfo::Version PackageInfo::versionOfInfo(const platform::ValueMap& info)
{
    const auto it = info.find(ModelVersionKey);
    if (it == info.end())
        return Version::Supported;
    const platform::Value& value = it.value();
    qint64 version = 0;
    if (value.isNumber()) {
        // Infinity and NaN have no integer value to compare, so they are turned away before the
        // conversion.
        if (value.isFloatingPoint() && !std::isfinite(value.toDouble()))
            return Version::Future;
        version = value.toInt64();
    } else if (value.isString()) {
        // Written by hand or by another tool: a decimal number is taken at its word.
        bool ok = false;
        // Blanks around the number are accepted: " 300 " reads as 300 and is supported. "3.0", an
        // empty text or a number too large for 64 bits fails to parse and counts as a future
        // version.
        version = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return Version::Future;
    } else {
        return Version::Future;
    }
    // Only the upper bound is tested: 300 is supported, 301 is not, and any lower number passes.
    return version > CurrentModelVersion ? Version::Future : Version::Supported;
}

QList<qint64> PackageInfo::dirtyPageIndexesOfInfo(const platform::ValueMap& info, qint64 pageCount)
{
    QList<qint64> indexes;
    // The set answers whether an index was met before; the list keeps the order of first
    // appearance.
    QSet<qint64> seen;
    const platform::Value list = info.value(DirtyPagesKey);
    if (list.isNil())
        return indexes;
    if (!list.isList()) {
        // The description is cut to 80 characters so that a large damaged value does not flood the
        // log.
        ZV_WARN(QStringLiteral("ignoring dirty pages that are no list: %1").arg(list.description().left(80)));
        return indexes;
    }
    for (const platform::Value& entry : list.toList()) {
        // A floating-point entry passes when it has no fraction, so 2.0 counts as page 2 and 2.5
        // does not. Finiteness has to be tested as well, because truncating infinity leaves it
        // equal to itself.
        const bool integral = entry.isNumber() && !entry.isBoolean()
            && (!entry.isFloatingPoint() || (std::isfinite(entry.toDouble()) && std::trunc(entry.toDouble()) == entry.toDouble()));
        const qint64 index = integral ? entry.toInt64() : -1;
        // With three pages, the entries 2, 0, 2, 3, -1 give 2, 0: the 3 and the -1 are logged and
        // skipped here, the second 2 is dropped silently below. A page count of zero rejects every
        // entry.
        if (!integral || index < 0 || index >= pageCount) {
            ZV_WARN(QStringLiteral("ignoring dirty page entry: %1").arg(entry.description().left(80)));
            continue;
        }
        if (!seen.contains(index)) {
            seen.insert(index);
            indexes.append(index);
        }
    }
    return indexes;
}

}  // namespace ToonfoldDocuments

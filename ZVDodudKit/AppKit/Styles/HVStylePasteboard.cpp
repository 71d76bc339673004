/*
 * Carries a style over a pasteboard as bytes in two layers: the style is archived as XML, and that
 * archive is put with its type and source into an XML property list. dataWithStyle and
 * contentsWithData convert between style and bytes without touching the pasteboard; writeStyle and
 * readStyle add the pasteboard access. Reading checks the layers from the outside in and gives no
 * contents as soon as a required part fails.
 */
#include <ZVDodudKit/AppKit/Styles/HVStylePasteboard.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

namespace {

// Far more than any style needs; a bigger write is no style of ours.
constexpr qsizetype kMaximumStyleData = 8 * 1024 * 1024;

}  // namespace

HVStylePasteboard::HVStylePasteboard() : HVStylePasteboard(platform::Pasteboard::pasteboardWithName(HVStylePasteboardName)) {}

HVStylePasteboard::HVStylePasteboard(std::shared_ptr<platform::Pasteboard> pasteboard) : m_pasteboard(std::move(pasteboard)) {}

QByteArray HVStylePasteboard::dataWithStyle(const StyleDef& style, const QString& type, const QString& source)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    // The archiver takes an object by shared pointer while the style arrives as a reference, so a
    // copy is encoded. copy() returns a more general pointer, hence the cast.
    archiver.encodeRootObject(platform::Value(std::static_pointer_cast<StyleDef>(style.copy())));
    const QByteArray styleData = archiver.xmlData();
    // Empty data is the failure signal here; writeStyle checks for it.
    if (styleData.isEmpty())
        return {};
    platform::ValueMap dictionary;
    dictionary.insert(HVStylePasteboardStyleDataSourceKey, platform::Value(source));
    dictionary.insert(HVStylePasteboardStyleTypeKey, platform::Value(type));
    dictionary.insert(HVStylePasteboardStyleDataKey, platform::Value(styleData));
    return platform::PropertyListSerialization::dataWithPropertyList(platform::Value(dictionary), platform::PropertyListFormat::XML);
}

std::optional<HVStylePasteboard::Contents> HVStylePasteboard::contentsWithData(const QByteArray& data)
{
    // The limit of 8,388,608 bytes covers the whole property list and is checked before any
    // parsing. XML property lists hold data as base64, which grows it by a third, so an archive of
    // nearly 6 MiB still fits.
    if (data.isEmpty() || data.size() > kMaximumStyleData)
        return std::nullopt;
    platform::Error error;
    const platform::Value plist = platform::PropertyListSerialization::propertyListWithData(data, nullptr, &error);
    // The error is not looked at; the kind of the result decides, so a list or a plain string is
    // refused as well.
    if (!plist.isMap()) {
        ZV_WARN(QStringLiteral("the style pasteboard holds no style dictionary"));
        return std::nullopt;
    }
    const platform::ValueMap dictionary = plist.toMap();
    const platform::Value type = dictionary.value(HVStylePasteboardStyleTypeKey);
    const platform::Value styleData = dictionary.value(HVStylePasteboardStyleDataKey);
    // Type and style data are both required, and the type must not be empty. The source is
    // optional: below, a missing or non-string one becomes an empty string.
    if (!type.isString() || type.toString().isEmpty() || styleData.kind() != platform::Value::Kind::Data)
        return std::nullopt;
    QList<ZVXMLUnarchiver::Warning> warnings;
    // Only registered classes decode; the root must be a style.
    const platform::Value root = ZVXMLUnarchiver::unarchiveObjectWithData(styleData.toData(), ZVDodudModel::DocumentNamespacePrefix,
                                                                          ZVDodudModel::DocumentNamespaceURL, &warnings, &error);
    // objectAs gives null when the root is no StyleDef. Warnings from decoding are collected but
    // do not stop the read.
    std::shared_ptr<StyleDef> style = root.objectAs<StyleDef>();
    if (!style) {
        ZV_WARN(QStringLiteral("the style pasteboard's style cannot be read"));
        return std::nullopt;
    }
    const platform::Value source = dictionary.value(HVStylePasteboardStyleDataSourceKey);
    return Contents{source.isString() ? source.toString() : QString(), type.toString(), std::move(style)};
}

bool HVStylePasteboard::writeStyle(const StyleDef& style, const QString& type, const QString& source)
{
    // The data is built before the pasteboard is cleared, so a style that cannot be archived
    // leaves the earlier contents in place.
    const QByteArray data = dataWithStyle(style, type, source);
    if (data.isEmpty())
        return false;
    m_pasteboard->clearContents();
    return m_pasteboard->setDataForType(data, HVStyleDataPboardType);
}

std::optional<HVStylePasteboard::Contents> HVStylePasteboard::readStyle() const
{
    return contentsWithData(m_pasteboard->dataForType(HVStyleDataPboardType));
}

// Looks for the type without decoding anything, so readStyle can still return nothing after this
// was true.
bool HVStylePasteboard::hasStyleData() const { return !m_pasteboard->availableTypeFromArray({HVStyleDataPboardType}).isEmpty(); }

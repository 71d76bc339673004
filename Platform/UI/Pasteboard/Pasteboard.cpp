/*
 * Keeps typed data in the order it was written and ties the general pasteboard to the system
 * clipboard. A write changes the private store and then publishes the whole store as MIME data,
 * while a read of the general pasteboard asks the clipboard itself and so sees what other programs
 * put there. Other pasteboards, and the general one when there is no clipboard, read the private
 * store. Types are translated where data crosses to or from MIME, and file names also change form,
 * between a property list of paths and a list of URLs. The mutex covers only the table of names.
 */
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QUuid>

#include <mutex>

namespace platform {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kPlainText = QStringLiteral("text/plain");

// The platform's types that travel under the usual MIME types.
const std::map<QString, QString>& standardMimeTypes()
{
    // Searched in both directions, so a MIME type should stand here once; with two entries,
    // typeForMimeType() would answer the type that sorts first.
    static const std::map<QString, QString> table = {
        {PasteboardTypePDF, QStringLiteral("application/pdf")},
        {PasteboardTypeTIFF, QStringLiteral("image/tiff")},
        {PasteboardTypePNG, QStringLiteral("image/png")},
        {PasteboardTypeJPEG, QStringLiteral("image/jpeg")},
        {PasteboardTypeString, kPlainText},
        {FilenamesPboardType, kUriList},
    };
    return table;
}

QByteArray filenamesPropertyList(const QList<QUrl>& urls)
{
    // Web addresses are left out, so a list with nothing but those gives an empty property list,
    // not missing data.
    ValueList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.push_back(Value(url.toLocalFile()));
    return PropertyListSerialization::dataWithPropertyList(Value(paths), PropertyListFormat::XML);
}

QList<QUrl> urlsOfPropertyList(const QByteArray& data)
{
    QList<QUrl> urls;
    const Value plist = PropertyListSerialization::propertyListWithData(data);
    // Anything but a list gives no URLs, and entries that are not strings are passed over.
    if (!plist.isList())
        return urls;
    for (const Value& path : plist.toList())
        if (path.isString())
            urls.push_back(QUrl::fromLocalFile(path.toString()));
    return urls;
}

struct NamedPasteboards {
    std::mutex lock;
    std::map<QString, std::shared_ptr<Pasteboard>> byName;
};

NamedPasteboards& namedPasteboards()
{
    static auto* registry = new NamedPasteboards();   // lives for the process
    return *registry;
}

}  // namespace

Pasteboard::Pasteboard(QString name, bool system) : m_name(std::move(name)), m_system(system) {}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard()
{
    return pasteboardWithName(GeneralPboard);
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithName(const QString& name)
{
    NamedPasteboards& registry = namedPasteboards();
    std::lock_guard guard(registry.lock);
    // A reference into the table: filling it below registers the new pasteboard. The lock is held
    // across lookup and creation, so two threads asking for the same new name get the same object.
    std::shared_ptr<Pasteboard>& slot = registry.byName[name];
    if (!slot)
        slot = std::make_shared<Pasteboard>(name, name == GeneralPboard);
    return slot;
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithUniqueName()
{
    // Not entered in the table, so it lives only as long as someone holds it, and
    // pasteboardWithName() does not find it by its name.
    return std::make_shared<Pasteboard>(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithMimeData(const QMimeData& data)
{
    auto pasteboard = pasteboardWithUniqueName();
    // The bytes are taken over now, so the result no longer depends on the QMimeData. Formats
    // without a platform type keep their MIME name as type.
    for (const QString& format : data.formats()) {
        const QString type = typeForMimeType(format);
        if (type == FilenamesPboardType)
            pasteboard->setDataForType(filenamesPropertyList(data.urls()), type);
        else
            pasteboard->setDataForType(data.data(format), type);
    }
    return pasteboard;
}

QString Pasteboard::mimeTypeForType(const QString& type)
{
    const auto& table = standardMimeTypes();
    const auto found = table.find(type);
    // A type outside the table travels under its own name, so a private type comes back unchanged
    // from typeForMimeType().
    return found != table.end() ? found->second : type;
}

QString Pasteboard::typeForMimeType(const QString& mimeType)
{
    for (const auto& [type, mime] : standardMimeTypes())
        if (mime == mimeType)
            return type;
    return mimeType;
}

int Pasteboard::clearContents()
{
    m_order.clear();
    m_data.clear();
    // For the general pasteboard this also publishes the now empty store, replacing what the
    // clipboard held.
    contentsChanged();
    return m_changeCount;
}

bool Pasteboard::setDataForType(const QByteArray& data, const QString& type)
{
    if (type.isEmpty())
        return false;
    // Setting a type again keeps its place: PDF, PNG, then PDF once more still lists PDF, PNG.
    // m_order and m_data must hold the same types, because mimeData() looks each one up with at(),
    // which throws on a missing key.
    if (!m_data.count(type))
        m_order.push_back(type);
    // Null is what dataForType() answers for a missing type, so null input is stored as empty but
    // present.
    m_data[type] = data.isNull() ? QByteArray("") : data;
    contentsChanged();
    return true;
}

bool Pasteboard::setStringForType(const QString& string, const QString& type)
{
    return setDataForType(string.toUtf8(), type);
}

bool Pasteboard::setPropertyListForType(const Value& propertyList, const QString& type)
{
    const QByteArray data = PropertyListSerialization::dataWithPropertyList(propertyList, PropertyListFormat::XML);
    // When serialising gives no bytes, nothing is stored and the change count stays.
    return !data.isEmpty() && setDataForType(data, type);
}

void Pasteboard::contentsChanged()
{
    // Goes up by one for each clear or write: a clear followed by two writes adds 3.
    ++m_changeCount;
    // The full store is sent each time because setMimeData() replaces everything on the clipboard.
    // The clipboard takes ownership of the new object.
    if (m_system && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setMimeData(mimeData());
}

std::map<QString, QByteArray> Pasteboard::contents() const
{
    if (!m_system || !QGuiApplication::clipboard())
        return m_data;
    std::map<QString, QByteArray> contents;
    // A fresh snapshot on each call; file URLs are turned back into the property list form that
    // callers of FilenamesPboardType expect.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        for (const QString& format : data->formats()) {
            const QString type = typeForMimeType(format);
            contents[type] = type == FilenamesPboardType ? filenamesPropertyList(data->urls()) : data->data(format);
        }
    }
    return contents;
}

QStringList Pasteboard::types() const
{
    if (!m_system || !QGuiApplication::clipboard())
        return m_order;
    QStringList types;
    // Keeps the order in which the clipboard offers its formats, and lists a type once even if two
    // formats map to it.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : data->formats())
            if (!types.contains(typeForMimeType(format)))
                types.push_back(typeForMimeType(format));
    return types;
}

QString Pasteboard::availableTypeFromArray(const QStringList& wanted) const
{
    // The caller's order decides, not the pasteboard's: wanting TIFF then PNG from one that holds
    // PNG, TIFF gives TIFF. No match gives a null string.
    const QStringList held = types();
    for (const QString& type : wanted)
        if (held.contains(type))
            return type;
    return QString();
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    // Gathers all contents to find one entry, so on the general pasteboard each call reads every
    // format the clipboard offers.
    const std::map<QString, QByteArray> all = contents();
    const auto found = all.find(type);
    return found != all.end() ? found->second : QByteArray();
}

QString Pasteboard::stringForType(const QString& type) const
{
    const QByteArray data = dataForType(type);
    // Tests for null and not for empty, so a missing type gives a null string while stored empty
    // text is still decoded.
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

Value Pasteboard::propertyListForType(const QString& type) const
{
    const QByteArray data = dataForType(type);
    return data.isNull() ? Value() : PropertyListSerialization::propertyListWithData(data);
}

QMimeData* Pasteboard::mimeData() const
{
    // The caller owns the result; contentsChanged() passes it on to the clipboard.
    auto* mime = new QMimeData();
    // Walks m_order rather than the map, so formats are added in the order they were written and
    // not by name.
    for (const QString& type : m_order) {
        const QByteArray& data = m_data.at(type);
        if (type == FilenamesPboardType)
            mime->setUrls(urlsOfPropertyList(data));
        else if (type == PasteboardTypeString)
            mime->setText(QString::fromUtf8(data));
        else
            mime->setData(mimeTypeForType(type), data);
    }
    return mime;
}

}  // namespace platform

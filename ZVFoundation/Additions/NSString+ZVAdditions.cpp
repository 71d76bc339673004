/*
 * Works on strings and on paths as text: fresh identifiers, XML escaping, numbered names, simple
 * address and path tests, and file types derived from the extension. Apart from the project's own
 * extensions, the type lookup goes from extension to MIME type to type identifier through the
 * constant tables below, and conformance then climbs the parent links of kTypes. An identifier
 * returned by the lookup needs its own row in kTypes, or the climb ends right after it.
 */
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

#include <Platform/Core/Value.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <limits>

namespace ZVAdditions {

namespace {

struct TypeEntry {
    const char* identifier;
    const char* conformsTo;   // its parent; null for the root
};

// The type identifiers known here and the one each derives from.
const TypeEntry kTypes[] = {
    {"public.item", nullptr},
    {"public.data", "public.item"},
    {"public.directory", "public.item"},
    {"com.apple.package", "public.directory"},
    {"public.content", "public.item"},
    {"public.image", "public.data"},
    {"public.png", "public.image"},
    {"public.jpeg", "public.image"},
    {"public.tiff", "public.image"},
    {"com.compuserve.gif", "public.image"},
    {"com.microsoft.bmp", "public.image"},
    {"public.jpeg-2000", "public.image"},
    {"org.webmproject.webp", "public.image"},
    {"com.apple.icns", "public.image"},
    {"com.microsoft.ico", "public.image"},
    {"com.adobe.pdf", "public.data"},
    {"com.adobe.postscript", "public.data"},
    {"com.adobe.encapsulated-postscript", "com.adobe.postscript"},
    {"com.zorvane.toonfold.format.template", "com.apple.package"},
    {"com.zorvane.toonfold2.template", "com.apple.package"},
};

// The project's own extensions.
const std::pair<const char*, const char*> kOwnExtensions[] = {
    {"tftemplate", "com.zorvane.toonfold.format.template"},
    {"tf2tpl", "com.zorvane.toonfold2.template"},
};

// Picture and document types by MIME type; a type before the types it derives from.
const std::pair<const char*, const char*> kMimeTypes[] = {
    {"image/x-eps", "com.adobe.encapsulated-postscript"},
    {"image/png", "public.png"},
    {"image/jpeg", "public.jpeg"},
    {"image/tiff", "public.tiff"},
    {"image/gif", "com.compuserve.gif"},
    {"image/bmp", "com.microsoft.bmp"},
    {"image/jp2", "public.jpeg-2000"},
    {"image/webp", "org.webmproject.webp"},
    {"image/x-icns", "com.apple.icns"},
    {"image/vnd.microsoft.icon", "com.microsoft.ico"},
    {"application/pdf", "com.adobe.pdf"},
    {"application/postscript", "com.adobe.postscript"},
};

// Null stands both for the root and for an identifier not in the table, so a climb ends in either
// case.
const char* parentOf(const QString& identifier)
{
    for (const TypeEntry& t : kTypes) {
        if (identifier == QLatin1String(t.identifier))
            return t.conformsTo;
    }
    return nullptr;
}

}  // namespace

QString stringWithUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isTemporaryPath(const QString& path)
{
    return path.startsWith(QStringLiteral("/tmp")) || path.startsWith(QDir::tempPath() + u'/')
        || path.contains(QStringLiteral("photoslibrary")) || path.contains(QStringLiteral("iRaziAssetManagement/assets/sub"));
}

bool isValidEmailAddress(const QString& address)
{
    const qsizetype n = address.size();
    const qsizetype at = address.indexOf(u'@');
    const qsizetype dot = address.lastIndexOf(u'.');
    return n >= 6 && at > 0 && dot > at + 1 && dot < n - 2;
}

QString xmlEncoding(const QString& text)
{
    QString s = text;
    // "&" first, so that the entities added next keep their own "&".
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    s.replace(u'\'', QStringLiteral("&apos;"));
    return s;
}

QString stringByJoiningComponents(const QStringList& components, const QString& separator)
{
    return components.join(separator);
}

// "Page 9" gives "Page 10", "Page" gives "Page 2" and "Page x" gives "Page x 2". Text without a
// number also reads as 0, so only a literal "0" counts as zero. A lone "5" is a single part and
// becomes "5 2".
QString nextString(const QString& name)
{
    // Empty parts are kept so that double spaces survive the join.
    QStringList parts = name.split(u' ', Qt::KeepEmptyParts);
    if (parts.size() >= 2) {
        const QString& last = parts.last();
        // Read as the platform reads a leading integer ("2a" is 2), saturating.
        const qint64 number = platform::Value(last).toInt64();
        // At the top of the range counting up would overflow: treat it as no number.
        if ((number != 0 || last == u"0") && number != std::numeric_limits<qint64>::max()) {
            parts.last() = QString::number(number + 1);
            return parts.join(u' ');
        }
    }
    return name + QStringLiteral(" 2");
}

QByteArray unixFileSystemRepresentation(const QString& path)
{
    return QFile::encodeName(path);
}

QString zvStringByReplacingOccurrencesOfCharactersInSet(const QString& text, const std::function<bool(char16_t)>& isMember,
                                                        QChar replacement)
{
    QString s = text;
    for (QChar& c : s) {
        if (isMember(c.unicode()))
            c = replacement;
    }
    return s;
}

QString resolveAliasFile(const QString& path)
{
    return path;
}

QString UTType(const QString& path)
{
    // Only the text after the last dot counts, so "a.b.PNG" gives "png".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty())
        return QString();
    for (const auto& [ext, identifier] : kOwnExtensions) {
        if (extension == QLatin1String(ext))
            return QString::fromLatin1(identifier);
    }
    static const QMimeDatabase database;
    // The lookup uses a made-up name, so the file is neither opened nor required to exist.
    const QList<QMimeType> candidates = database.mimeTypesForFileName(QStringLiteral("x.") + extension);
    for (const QMimeType& mime : candidates) {
        for (const auto& [name, identifier] : kMimeTypes) {
            // inherits also accepts the type itself, and the first hit wins: an EPS type that
            // derives from PostScript is caught by its own row before the general one.
            if (mime.inherits(QLatin1String(name)))
                return QString::fromLatin1(identifier);
        }
    }
    return QString();
}

bool filePathConformsToUTType(const QString& path, const QString& type)
{
    QString identifier = UTType(path);
    while (!identifier.isEmpty()) {
        if (identifier == type)
            return true;
        // The root's null parent becomes an empty string, which ends the loop. "a.png" tested for
        // "public.image" climbs from "public.png" and matches on the second round.
        identifier = QString::fromLatin1(parentOf(identifier));
    }
    return false;
}

bool zvNormalizedIsEqualToString(const QString& a, const QString& b)
{
    // Composed forms are compared: "é" as one code point matches "e" plus a combining accent; case
    // still counts.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

}  // namespace ZVAdditions

/*
 * Translates between Qt image format names and type identifiers by searching one table in order,
 * in both directions. Several names can share a type, so a round trip may change the name: "tif"
 * gives "public.tiff", which gives back "tiff".
 */
#include <Platform/Graphics/ImageTypes.h>

#include <array>
#include <utility>

namespace platform {

namespace {

struct TypeName {
    const char* format;
    const char* type;
};

// The first row of a type gives its format name for writing.
constexpr std::array kTypes{
    TypeName{"jpeg", "public.jpeg"},
    TypeName{"jpg", "public.jpeg"},
    TypeName{"png", "public.png"},
    TypeName{"tiff", "public.tiff"},
    TypeName{"tif", "public.tiff"},
    TypeName{"gif", "com.compuserve.gif"},
    TypeName{"bmp", "com.microsoft.bmp"},
    TypeName{"webp", "org.webmproject.webp"},
    TypeName{"icns", "com.apple.icns"},
    TypeName{"ico", "com.microsoft.ico"},
    TypeName{"cur", "com.microsoft.cur"},
    TypeName{"tga", "com.truevision.tga-image"},
    TypeName{"pbm", "public.pbm"},
    TypeName{"pgm", "public.pgm"},
    TypeName{"ppm", "public.ppm"},
    TypeName{"xbm", "public.xbitmap-image"},
    TypeName{"xpm", "public.xpixmap-image"},
    TypeName{"jp2", "public.jpeg-2000"},
};

}  // namespace

QString imageTypeForFormat(const QByteArray& format)
{
    if (format.isEmpty())
        return {};
    // The table holds lower-case names, so "JPG" finds the "jpg" row.
    const QByteArray name = format.toLower();
    for (const TypeName& t : kTypes)
        if (name == t.format)
            return QString::fromLatin1(t.type);
    // A name outside the table, such as "heic", becomes "public.image.heic"; imageFormatForType
    // finds no row for that and returns an empty name.
    return QStringLiteral("public.image.") + QString::fromLatin1(name);
}

QByteArray imageFormatForType(const QString& type)
{
    for (const TypeName& t : kTypes)
        if (type == QLatin1String(t.type))
            return QByteArray(t.format);
    return {};
}

}  // namespace platform

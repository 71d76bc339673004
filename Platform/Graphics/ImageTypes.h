#pragma once

// Picture file types by their type identifiers ("public.jpeg"), and the Qt image-format
// names that read and write them.

#include <QByteArray>
#include <QString>

namespace platform {

inline const QString ImageTypeJPEG = QStringLiteral("public.jpeg");
inline const QString ImageTypePNG = QStringLiteral("public.png");
inline const QString ImageTypeTIFF = QStringLiteral("public.tiff");
inline const QString ImageTypeGIF = QStringLiteral("com.compuserve.gif");
inline const QString ImageTypeBMP = QStringLiteral("com.microsoft.bmp");
inline const QString ImageTypeJPEG2000 = QStringLiteral("public.jpeg-2000");

// The type identifier of a Qt format name ("jpeg", "jpg", "tif"...); for a format
// without a known identifier, "public.image." followed by the name; null for an empty name.
QString imageTypeForFormat(const QByteArray& format);
// The Qt format name of a type identifier; empty when Qt has none for it.
QByteArray imageFormatForType(const QString& type);

}  // namespace platform

#pragma once

// A picture decoder over a file or bytes in memory, in the manner of the platform's
// image sources. Making one reads only the header: the type, the pixel size, the
// resolution and the EXIF orientation of the first picture. `createImage` decodes the
// pixels, each time it is called, without keeping them: whoever wants them kept holds
// the QImage. Sources are immutable and may be used from any thread.
//
// Decoded pictures are ready for the drawing context: ARGB32 premultiplied when they
// have alpha, RGB32 when they are opaque, Grayscale8 when they are grey; colours in
// sRGB. Pixels are never turned by their orientation (the pictures apply it when they
// draw).

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class ImageSource {
public:
    struct Properties {
        QSize pixelSize;                  // as stored, before the orientation is applied
        std::optional<double> dpiWidth;   // both or neither
        std::optional<double> dpiHeight;
        int orientation = 0;              // EXIF 1 to 8; 0 when the file has none
    };

    // Null with ImageSourceErrorUnreadable when the file cannot be opened or holds no
    // picture Qt can read.
    static std::shared_ptr<ImageSource> createWithFile(const QString& path, Error* error = nullptr);
    static std::shared_ptr<ImageSource> createWithData(const QByteArray& data, Error* error = nullptr);

    // The type identifier of the content ("public.jpeg"), whatever the file's name says.
    const QString& type() const { return m_type; }
    const Properties& properties() const { return m_properties; }

    // The first picture, decoded now; null with ImageSourceErrorUndecodable when it
    // cannot be decoded (damaged data, or larger than maxDecodedMegabytes).
    QImage createImage(Error* error = nullptr) const;

    // The file name extensions of the bitmap formats Qt reads, in lower and in upper case.
    static QStringList fileExtensions();

    // The most memory one decoded picture may take; Qt refuses larger ones.
    static constexpr int maxDecodedMegabytes = 1024;

private:
    ImageSource(QString path, QByteArray data, QByteArray format);
    static std::shared_ptr<ImageSource> create(QString path, QByteArray data, Error* error);

    QString m_path;       // empty for a source over data
    QByteArray m_data;
    QByteArray m_format;  // the Qt format name
    QString m_type;
    Properties m_properties;
};

inline const QString ImageSourceErrorDomain = QStringLiteral("platform.imagesource");
enum ImageSourceErrorCode : int {
    ImageSourceErrorUnreadable = 1,
    ImageSourceErrorUndecodable = 2,
};

}  // namespace platform

#pragma once

// A picture encoder writing one picture of a type (by its type identifier) into a file
// or into memory, in the manner of the platform's image destinations. A file is written
// beside its target and replaces it only when `finalize` succeeds, so a failed write
// never damages the file that was there.
//
// Types, each one row of the encoder table in ImageDestination.cpp:
// - JPEG, PNG and TIFF through Qt's image writers (TIFF uncompressed or LZW);
// - BMP, 32 bits with alpha, written by our own code (Qt's writer drops the alpha);
// - GIF through giflib, at most 255 colours and a transparent index for the pixels
//   under half alpha;
// - JPEG 2000 (.jp2) through OpenJPEG, with an opacity channel; lossless at quality 1.
// Every type records the resolution (72 dpi when none is given) except GIF, which has
// no field for it. Pictures may be premultiplied or not; formats with alpha store it
// not premultiplied, JPEG drops it.

#include <Platform/Core/Error.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;
class QSaveFile;

namespace platform {

class ImageDestination {
public:
    enum class TIFFCompression { None, LZW };

    struct Properties {
        // 0 (smallest) to 1 (best); used by JPEG (0.75 when absent) and JPEG 2000
        // (1, lossless, when absent) only.
        std::optional<double> lossyCompressionQuality;
        // Dots per inch, both or neither; 72 when absent.
        std::optional<double> dpiWidth;
        std::optional<double> dpiHeight;
        // Used by TIFF only.
        TIFFCompression tiffCompression = TIFFCompression::None;
    };

    // Encodes one picture; false with a reason when it cannot.
    using WriteFunction = bool (*)(const QImage& image, const Properties& properties, QIODevice& device,
                                   QString* failure);

    // The type identifiers that can be written.
    static QStringList typeIdentifiers();

    // Null with ImageDestinationErrorUnsupportedType for a type that cannot be written;
    // for a file also with ImageDestinationErrorCannotWrite when the file cannot be
    // created beside its target.
    static std::unique_ptr<ImageDestination> createWithData(const QString& type, Error* error = nullptr);
    static std::unique_ptr<ImageDestination> createWithFile(const QString& path, const QString& type,
                                                            Error* error = nullptr);
    ~ImageDestination();

    // The picture to write (a later call replaces it).
    void addImage(const QImage& image, const Properties& properties);
    // Encodes the picture and, for a file, puts it in place. False with
    // ImageDestinationErrorCannotWrite when there is no picture or it cannot be written.
    bool finalize(Error* error = nullptr);
    // The encoded bytes of a destination in memory, after finalize.
    const QByteArray& data() const { return m_data; }

private:
    ImageDestination(WriteFunction write, std::unique_ptr<QSaveFile> file);

    WriteFunction m_write;
    std::unique_ptr<QSaveFile> m_file;   // null when writing into memory
    QByteArray m_data;
    QImage m_image;
    Properties m_properties;
    bool m_finalized = false;
};

inline const QString ImageDestinationErrorDomain = QStringLiteral("platform.imagedestination");
enum ImageDestinationErrorCode : int {
    ImageDestinationErrorUnsupportedType = 1,
    ImageDestinationErrorCannotWrite = 2,
};

}  // namespace platform

// The picture encoders: every format written from a premultiplied picture with
// transparency at 300 dpi and read back by the peer tools and by Qt; the JPEG 2000 boxes
// and its lossless round trip; the GIF palette; failures.

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <Platform/Graphics/ImageDestination.h>
#include <Platform/Graphics/ImageTypes.h>

#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

using namespace platform;
using namespace tftest;

namespace {

struct Format {
    const QString& type;
    const char* extension;
    bool keepsAlpha;
    bool recordsResolution;
};

const Format kFormats[] = {
    {ImageTypeJPEG, "jpg", false, true},    {ImageTypePNG, "png", true, true}, {ImageTypeTIFF, "tiff", true, true},
    {ImageTypeBMP, "bmp", true, true},      {ImageTypeGIF, "gif", true, false},   // GIF has no resolution field
    {ImageTypeJPEG2000, "jp2", true, true},
};

// Opaque bands of white, red, blue and black above a fully transparent band, then a band
// of alpha 200 (left) and alpha 60 (right). Premultiplied, as pages come from the imager.
QImage transparentPicture()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = 0;
            if (y < 24) {
                const QRgb bands[] = {qRgb(255, 255, 255), qRgb(200, 30, 30), qRgb(20, 40, 220), qRgb(0, 0, 0)};
                c = bands[x / 16];
            } else if (y >= 36) {
                c = x < 32 ? qRgba(0, 128, 255, 200) : qRgba(0, 200, 0, 60);
            }
            image.setPixel(x, y, qPremultiply(c));
        }
    }
    return image;
}

ImageDestination::Properties at300dpi(std::optional<double> quality = std::nullopt)
{
    ImageDestination::Properties p;
    p.lossyCompressionQuality = quality;
    p.dpiWidth = p.dpiHeight = 300;
    p.tiffCompression = ImageDestination::TIFFCompression::LZW;
    return p;
}

bool writePicture(const QString& path, const QString& type, const QImage& image,
                  const ImageDestination::Properties& properties, Error* error = nullptr)
{
    const auto destination = ImageDestination::createWithFile(path, type, error);
    if (!destination)
        return false;
    destination->addImage(image, properties);
    return destination->finalize(error);
}

// The peers come with the build's packages (scripts/install-deps.sh), so none is optional.
QString identify(const QStringList& arguments)
{
    QByteArray out;
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("identify"), arguments), &out));
    return QString::fromUtf8(out).trimmed();
}

// The picture as Qt reads it, or for JPEG 2000 (which Qt does not read) as OpenJPEG's
// own decoder writes it to PNG; not premultiplied.
QImage readBack(const QString& path, const QTemporaryDir& dir)
{
    QString readable = path;
    if (path.endsWith(u".jp2")) {
        readable = dir.filePath(QStringLiteral("decoded.png"));
        EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("opj_decompress"),
                                            {QStringLiteral("-quiet"), QStringLiteral("-i"), path,
                                             QStringLiteral("-o"), readable})));
    }
    return QImage(readable).convertToFormat(QImage::Format_ARGB32);
}

// The boxes of a JP2 file (or the contents of a superbox): type and contents.
QList<std::pair<QByteArray, QByteArray>> boxes(const QByteArray& bytes)
{
    QList<std::pair<QByteArray, QByteArray>> found;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = qFromBigEndian<std::uint32_t>(bytes.constData() + at);
        if (length < 8 || at + qsizetype(length) > bytes.size()) {
            ADD_FAILURE() << "damaged box at " << at;
            break;
        }
        found.append({bytes.mid(at + 4, 4), bytes.mid(at + 8, length - 8)});
        at += length;
    }
    return found;
}

QByteArray box(const QList<std::pair<QByteArray, QByteArray>>& list, const char* type)
{
    for (const auto& [t, contents] : list)
        if (t == type)
            return contents;
    return {};
}

class ImageEncoders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ImageEncoders, EveryFormatKeepsTransparencyAndRecords300Dpi)
{
    const QImage picture = transparentPicture();
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        const QString file = path(QStringLiteral("page.") + QLatin1String(f.extension));
        Error error;
        ASSERT_TRUE(writePicture(file, f.type, picture, at300dpi(), &error)) << error.localizedFailureReason().toStdString();

        // identify answers True or False for whether the picture has an alpha channel.
        EXPECT_EQ(identify({QStringLiteral("-format"), QStringLiteral("%A"), file}), f.keepsAlpha ? u"True" : u"False");
        if (f.recordsResolution && f.type != ImageTypeJPEG2000) {   // ImageMagick ignores the JP2 box (below)
            const QString xy = identify({QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                         QStringLiteral("-format"), QStringLiteral("%x %y"), file});
            const QStringList both = xy.split(u' ');
            ASSERT_EQ(both.size(), 2) << xy.toStdString();
            // PNG and BMP store whole dots per metre: 11811 is 299.9994 dpi.
            EXPECT_NEAR(both[0].toDouble(), 300, 0.001) << xy.toStdString();
            EXPECT_NEAR(both[1].toDouble(), 300, 0.001) << xy.toStdString();
        }

        const QImage back = readBack(file, dir);
        ASSERT_EQ(back.size(), picture.size());
        const int tolerance = f.type == ImageTypeJPEG ? 12 : 0;
        auto near = [&](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
                   && std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
        };
        // The opaque bands keep their colours, white stays white.
        for (const auto& [x, colour] : {std::pair{8, qRgb(255, 255, 255)}, {24, qRgb(200, 30, 30)},
                                        {40, qRgb(20, 40, 220)}, {56, qRgb(0, 0, 0)}})
            EXPECT_TRUE(near(back.pixel(x, 10), colour)) << x << ": " << std::hex << back.pixel(x, 10);
        if (!f.keepsAlpha) {
            EXPECT_EQ(qAlpha(back.pixel(8, 30)), 255);
        } else if (f.type == ImageTypeGIF) {
            // One transparent index for whatever is under half alpha; the rest is opaque,
            // in its own colour (not darkened by the premultiplication).
            EXPECT_EQ(qAlpha(back.pixel(8, 30)), 0);
            EXPECT_EQ(back.pixel(8, 40), qRgb(0, 128, 255));
            EXPECT_EQ(qAlpha(back.pixel(40, 40)), 0);
        } else {
            EXPECT_EQ(qAlpha(back.pixel(8, 30)), 0);
            const QRgb partly = back.pixel(8, 40);
            EXPECT_EQ(qAlpha(partly), 200);
            // Premultiplied 8-bit values lose a little on the way back.
            EXPECT_NEAR(qGreen(partly), 128, 1);
            EXPECT_NEAR(qBlue(partly), 255, 1);
            EXPECT_EQ(qAlpha(back.pixel(40, 40)), 60);
        }
    }
}

TEST_F(ImageEncoders, PeersAcceptTIFFWithLZWAndPNG)
{
    const QImage picture = transparentPicture();
    const QString tiff = path(QStringLiteral("page.tiff"));
    const QString png = path(QStringLiteral("page.png"));
    ASSERT_TRUE(writePicture(tiff, ImageTypeTIFF, picture, at300dpi()));
    ASSERT_TRUE(writePicture(png, ImageTypePNG, picture, at300dpi()));

    QByteArray out;
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("tiffinfo"), {tiff}), &out));
    EXPECT_TRUE(out.contains("Compression Scheme: LZW")) << out.toStdString();
    EXPECT_TRUE(out.contains("Resolution: 300, 300 pixels/inch")) << out.toStdString();
    EXPECT_TRUE(out.contains("Extra Samples: 1<")) << out.toStdString();

    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("pngcheck"), {QStringLiteral("-v"), png}), &out));
    EXPECT_TRUE(out.contains("RGB+alpha")) << out.toStdString();
    EXPECT_TRUE(out.contains("11811x11811 pixels/meter (300 dpi)")) << out.toStdString();
}

TEST_F(ImageEncoders, JPEG2000MarksItsAlphaRecordsItsResolutionAndIsLosslessAtQualityOne)
{
    // Every value of every channel, not premultiplied, so that a lossless file must give
    // back exactly these pixels.
    QImage picture(256, 64, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x, (x * 7 + y * 3) % 256, 255 - x, (y * 4 + x) % 256));
    const QString lossless = path(QStringLiteral("lossless.jp2"));
    const QString lossy = path(QStringLiteral("lossy.jp2"));
    ASSERT_TRUE(writePicture(lossless, ImageTypeJPEG2000, picture, at300dpi(1.0)));
    ASSERT_TRUE(writePicture(lossy, ImageTypeJPEG2000, picture, at300dpi(0.5)));

    const auto top = boxes(readFile(lossless));
    const auto header = boxes(box(top, "jp2h"));
    ASSERT_FALSE(box(top, "jp2c").isEmpty());
    // Channel definitions: four entries (channel, type, association), the last an opacity.
    const QByteArray cdef = box(header, "cdef");
    ASSERT_EQ(cdef.size(), 2 + 4 * 6);
    EXPECT_EQ(qFromBigEndian<std::uint16_t>(cdef.constData()), 4);
    EXPECT_EQ(cdef.mid(2 + 3 * 6, 6), QByteArray::fromHex("000300010000"));
    // The capture resolution, read by a peer: pixels per 10^-unit metres.
    ASSERT_FALSE(box(boxes(box(header, "res ")), "resc").isEmpty());
    QByteArray out;
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("exiftool"),
                                        {QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-CaptureXResolution"),
                                         QStringLiteral("-CaptureXResolutionUnit"), QStringLiteral("-CaptureYResolution"),
                                         QStringLiteral("-CaptureYResolutionUnit"), lossless}),
                                &out));
    const QStringList values = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(values.size(), 4) << out.toStdString();
    for (int i : {0, 2})
        EXPECT_NEAR(values[i].toDouble() * std::pow(10.0, values[i + 1].toDouble()) * 0.0254, 300, 1e-3) << out.toStdString();

    // OpenJPEG's own reader takes the file with the added box.
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("opj_dump"), {QStringLiteral("-i"), lossless}), &out));
    EXPECT_TRUE(out.contains("numcomps=4")) << out.toStdString();

    const QImage back = readBack(lossless, dir);
    ASSERT_EQ(back.size(), picture.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += back.pixel(x, y) != picture.pixel(x, y);
    EXPECT_EQ(differing, 0);

    // A lower quality loses detail for size: 0.5 is about 1 bit a pixel, a 32nd of the raw size.
    EXPECT_LT(readFile(lossy).size(), readFile(lossless).size());
    EXPECT_LT(readFile(lossy).size(), picture.sizeInBytes() / 24);
    const QImage rough = readBack(lossy, dir);
    ASSERT_EQ(rough.size(), picture.size());
    EXPECT_NE(rough, back);
}

TEST_F(ImageEncoders, GIFKeepsFewColoursExactlyAndQuantisesMany)
{
    struct Case {
        const char* name;
        QImage picture;
        int maxChannelError;
    };
    // Three flat colours, one of them a shade off white; and 4096 shades of a colour ramp
    // above a band of white paper, around a hole whose alpha falls from 255 to 0,
    // premultiplied. White stays white either way (a palette of 5-bit levels makes it 248).
    QImage flat(30, 10, QImage::Format_RGB32);
    flat.fill(qRgb(255, 255, 255));
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            flat.setPixel(x, y, qRgb(1, 2, 3));
    flat.setPixel(25, 5, qRgb(254, 255, 255));
    QImage ramp(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int alpha = x >= 16 && x < 32 && y >= 16 && y < 32 ? 255 - (x - 16) * 17 : 255;
            const QRgb colour = y < 56 ? qRgba(x * 4, y * 4, 255 - (x + y) * 2, alpha) : qRgb(255, 255, 255);
            ramp.setPixel(x, y, qPremultiply(colour));
        }
    }
    const Case cases[] = {{"flat", flat, 0}, {"ramp", ramp, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".gif"));
        ASSERT_TRUE(writePicture(file, ImageTypeGIF, c.picture, {}));
        const QImage back = QImage(file).convertToFormat(QImage::Format_ARGB32);
        const QImage original = c.picture.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), original.size());
        QSet<QRgb> colours;
        int worst = 0;
        for (int y = 0; y < back.height(); ++y) {
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = back.pixel(x, y), b = original.pixel(x, y);
                if (qAlpha(b) < 128) {
                    EXPECT_EQ(qAlpha(a), 0) << x << ", " << y;
                    continue;
                }
                EXPECT_EQ(qAlpha(a), 255) << x << ", " << y;
                if (b == qRgb(255, 255, 255)) {
                    EXPECT_EQ(a, b) << x << ", " << y;
                }
                colours.insert(a);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(colours.size(), 255);
        EXPECT_LE(worst, c.maxChannelError);
    }
}

TEST_F(ImageEncoders, FailuresAreReportedAndLeaveNoFile)
{
    const QString blocked = path(QStringLiteral("plain-file"));
    ASSERT_TRUE(writeFile(blocked, "not a folder"));
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.extension);
        const QString extension = QLatin1String(f.extension);

        // A folder that cannot exist: a plain file lies in its place.
        Error error;
        EXPECT_FALSE(ImageDestination::createWithFile(blocked + QStringLiteral("/page.") + extension, f.type, &error));
        EXPECT_EQ(error.code(), ImageDestinationErrorCannotWrite);

        // No picture: nothing written, not even an empty file.
        const QString empty = path(QStringLiteral("empty.") + extension);
        error = {};
        EXPECT_FALSE(writePicture(empty, f.type, QImage(), at300dpi(), &error));
        EXPECT_EQ(error.code(), ImageDestinationErrorCannotWrite);
        EXPECT_FALSE(QFile::exists(empty));

        const auto inMemory = ImageDestination::createWithData(f.type);
        ASSERT_TRUE(inMemory);
        inMemory->addImage(QImage(), {});
        EXPECT_FALSE(inMemory->finalize());
        EXPECT_TRUE(inMemory->data().isEmpty());
    }

    // GIF sides are 16-bit: a wider picture fails and leaves the old file as it was.
    const QString gif = path(QStringLiteral("wide.gif"));
    ASSERT_TRUE(writeFile(gif, "old"));
    QImage wide(65536, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    Error error;
    EXPECT_FALSE(writePicture(gif, ImageTypeGIF, wide, {}, &error));
    EXPECT_EQ(error.code(), ImageDestinationErrorCannotWrite);
    EXPECT_TRUE(error.localizedFailureReason().contains(u"too large")) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(readFile(gif), "old");
}

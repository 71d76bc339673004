/*
 * Makes the pictures, sounds and files that tests feed in or keep for viewing. The quadrant
 * picture and the nearest-quadrant lookup share one colour table, so a test can send the picture
 * through a conversion and still tell which corner a pixel came from. The TIFF helper first moves
 * the upright pixels into stored order and then tags them, so a reader that applies the tag gets
 * the upright picture back. Pictures and sounds are built in memory; only the two save helpers
 * write to disk.
 */
#include "AppKitTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

namespace appkittest {

bool saveShot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral("/tmp/toonfold-shots");
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

namespace {

// The order must match enum Quadrant: an index here is cast straight to it, with 2 added for the
// bottom half and 1 for the right half.
const QRgb kQuadrantColours[] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 230), qRgb(240, 240, 0)};

}  // namespace

QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // With an odd size the middle row and column go to the bottom and right: for h = 5, rows 0 and
    // 1 are top, 2 to 4 bottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, kQuadrantColours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return image;
}

Quadrant quadrantOf(QRgb colour)
{
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        const QRgb q = kQuadrantColours[i];
        // Summed channel differences tolerate colours altered by scaling or compression: (200, 30,
        // 10) is 60 from red and 260 from yellow, so it counts as TopLeft. Alpha is ignored.
        const int d = std::abs(qRed(q) - qRed(colour)) + std::abs(qGreen(q) - qGreen(colour)) + std::abs(qBlue(q) - qBlue(colour));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return Quadrant(best);
}

QImage storedForOrientation(const QImage& upright, int orientation)
{
    const int W = upright.width(), H = upright.height();
    // Orientations 5 to 8 swap the axes, so the stored picture is as wide as the upright one is
    // high.
    const bool turned = orientation >= 5;
    const int w = turned ? H : W, h = turned ? W : H;
    QImage stored(w, h, upright.format());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Row 0 and column 0 of the stored picture lie on the sides the orientation names.
            int sx = x, sy = y;
            // For a 3 × 2 upright picture and orientation 6, the stored size is 2 × 3 and upright
            // (0, 0) lands at (0, 2), the bottom left.
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            stored.setPixel(sx, sy, upright.pixel(x, y));
        }
    return stored;
}

QByteArray orientedTIFF(const QImage& upright, int orientation)
{
    // Qt's TIFF writer stores the transformation as the orientation tag and leaves the
    // pixels as they are.
    static const QImageIOHandler::Transformations tags[] = {
        QImageIOHandler::TransformationNone,           QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,         QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,           QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,       QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // The orientation indexes the table directly, so it must lie in 0 to 8; entry 0 only fills the
    // place before 1.
    writer.setTransformation(tags[orientation]);
    writer.write(storedForOrientation(upright, orientation));
    return bytes;
}

QByteArray silentWav(int milliseconds)
{
    // 250 ms gives 2000 samples and 4000 bytes. The product is taken in 32 bits, which holds for
    // up to 536870 ms.
    const quint32 rate = 8000, samples = rate * quint32(milliseconds) / 1000, dataBytes = samples * 2;
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(rate);
    u32(rate * 2);   // bytes per second
    u16(2);          // block align
    u16(16);         // bits per sample
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace appkittest

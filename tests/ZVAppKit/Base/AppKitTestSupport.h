#pragma once

// Small helpers of the interface kit's tests: screenshots, pictures, sounds.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace appkittest {

// Writes the picture to /tmp/toonfold-shots/<name>.png for a person to look at.
bool saveShot(const QImage& image, const QString& name);

// A picture of four coloured quadrants, opaque, w × h pixels: red top left, green top
// right, blue bottom left, yellow bottom right.
QImage quadrants(int w, int h);
enum Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
// The quadrant the colour is nearest to.
Quadrant quadrantOf(QRgb colour);

// The stored (raw) pixels whose EXIF orientation 1 to 8 shows `upright`, and a TIFF file
// of them with that orientation tag.
QImage storedForOrientation(const QImage& upright, int orientation);
QByteArray orientedTIFF(const QImage& upright, int orientation);

// A short mono 16-bit WAV file of silence.
QByteArray silentWav(int milliseconds);

bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace appkittest

#pragma once

// Helpers of the drawing tests: reading pixels of small bitmaps and running the PDF
// peer tools.

#include <Platform/Core/SystemLog.h>
#include <Platform/Graphics/BitmapContext.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace drawingtest {

// A premultiplied pixel, components 0 to 255.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
};

inline const Pixel kRed{255, 255, 0, 0};
inline const Pixel kBlue{255, 0, 0, 255};
inline const Pixel kClear{};

// The pixel in column x of row `row` counted from the top of the bitmap.
Pixel pixelAt(platform::BitmapContext& context, int x, int row);
Pixel pixelAt(const QImage& image, int x, int row);

// A premultiplied pixel from unpremultiplied components 0..1.
Pixel premultiplied(double r, double g, double b, double a = 1);

::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 2);

std::unique_ptr<platform::BitmapContext> makeBitmap(int w, int h, double scale = 1, bool flipped = false);

// Maps a rectangle given in the base space (device pixels, y up from the bottom) to
// the context's current user space.
platform::Rect baseRectToUser(const platform::GraphicsContext& context, const platform::Rect& base);

// Collects the system log's lines (deliberate faults) instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const QStringList& lines() const { return m_lines; }

private:
    platform::SystemLogSink m_old;
    QStringList m_lines;
};

// Runs a peer tool with an argument list; its standard output, or a failed assertion.
::testing::AssertionResult runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                                   int* exitCode = nullptr);

// Writes data to a file in a fresh temporary folder that lives as long as the process.
QString writeTemporaryFile(const QString& name, const QByteArray& data);
QString temporaryPath(const QString& name);

}  // namespace drawingtest

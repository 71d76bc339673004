/*
 * Lets drawing tests create bitmaps, read and compare their pixels, capture log lines, run
 * external programs and keep temporary files. Problems surface as gtest failures or assertion
 * results, so a test can go on after some of them.
 */
#include "DrawingTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace drawingtest {

// Expects 32-bit pixels with alpha in the top byte of a native-endian word, and a position inside
// the image, as neither is checked.
Pixel pixelAt(const QImage& image, int x, int row)
{
    std::uint32_t v;
    std::memcpy(&v, image.constScanLine(row) + 4 * x, 4);
    return {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

Pixel pixelAt(platform::BitmapContext& context, int x, int row)
{
    return pixelAt(context.image(), x, row);
}

// (1, 0, 0) at alpha 0.5 gives {128, 128, 0, 0}, since 127.5 rounds up.
Pixel premultiplied(double r, double g, double b, double a)
{
    auto c = [a](double v) { return int(std::lround(v * a * 255)); };
    return {int(std::lround(a * 255)), c(r), c(g), c(b)};
}

::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance)
{
    const bool ok = std::abs(actual.a - expected.a) <= tolerance && std::abs(actual.r - expected.r) <= tolerance
        && std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (a r g b) = (" << actual.a << " " << actual.r << " " << actual.g
                                         << " " << actual.b << "), expected (" << expected.a << " " << expected.r
                                         << " " << expected.g << " " << expected.b << ") within " << tolerance;
}

// The sink holds this object's address, so the object must stay in place while installed. Nested
// captures must end in reverse order for the right sink to come back.
LogCapture::LogCapture()
{
    m_old = platform::setSystemLogSink([this](const QString& line) { m_lines << line; });
}

LogCapture::~LogCapture()
{
    platform::setSystemLogSink(m_old);
}

std::unique_ptr<platform::BitmapContext> makeBitmap(int w, int h, double scale, bool flipped)
{
    platform::Error error;
    auto context = platform::BitmapContext::create(w, h, scale, flipped, &error);
    // Does not stop the test: after a failure the caller receives a null pointer.
    EXPECT_TRUE(context) << error.localizedFailureReason().toStdString();
    return context;
}

platform::Rect baseRectToUser(const platform::GraphicsContext& context, const platform::Rect& base)
{
    const auto inverse = context.ctm().inverted();
    EXPECT_TRUE(inverse.has_value());
    return inverse ? inverse->applyToRect(base) : platform::Rect::null();
}

::testing::AssertionResult runTool(const QString& program, const QStringList& arguments, QByteArray* output,
                                   int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return ::testing::AssertionFailure() << program.toStdString() << " did not start";
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Gives the killed process a moment to end before its QProcess is destroyed.
        process.waitForFinished(1000);
        return ::testing::AssertionFailure() << program.toStdString() << " did not finish in time";
    }
    const QByteArray out = process.readAllStandardOutput();
    if (output)
        *output = out;
    // A caller that asks for the exit code judges it alone: even a crash or a non-zero code then
    // counts as success here.
    if (exitCode)
        *exitCode = process.exitCode();
    else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " exited with " << process.exitCode()
                                             << ": " << out.toStdString() << process.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

namespace {
QTemporaryDir& folder()
{
    // Created on first use and shared by the whole process, so reusing a name overwrites the
    // earlier file.
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

QString temporaryPath(const QString& name)
{
    return folder().filePath(name);
}

QString writeTemporaryFile(const QString& name, const QByteArray& data)
{
    const QString path = temporaryPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // The file closes as it goes out of scope, so its data is flushed before the caller uses the
    // path.
    return path;
}

}  // namespace drawingtest

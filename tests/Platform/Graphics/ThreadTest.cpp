/*
 * Runs one drawing routine on two threads at once, with a different colour for each, and counts
 * the rounds whose pixels come out wrong. The main thread first builds a one-page green PDF, then
 * starts both threads and releases them through an atomic flag. The test hands both threads that
 * flag and the page; bitmaps, masks and context scopes are made inside each thread. The results
 * are checked on the main thread, after both joins.
 */
#include <tests/support/Pixels.h>

#include <Platform/Graphics/PDFContext.h>
#include <Platform/Graphics/PDFDocument.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using namespace tftest;

namespace {

// Everything a thread draws goes through its own current context: layer, shadow,
// gradient, blend mode, mask and a shared PDF page.
int drawRepeatedly(const RGBAColor& color, const PDFDocument& page, std::atomic<bool>& go)
{
    // Both threads wait here, so that the one started first does not run through many rounds
    // alone.
    while (!go.load())
        std::this_thread::yield();
    int failures = 0;
    // One opaque pixel, stretched over the clip rectangle, makes a mask that lets everything
    // inside it through.
    QImage mask(1, 1, QImage::Format_Alpha8);
    mask.fill(QColor(0, 0, 0, 255));
    for (int round = 0; round < 200; ++round) {
        auto bitmap = BitmapContext::create(64, 64);
        // Declared after the bitmap and therefore destroyed before it, so the current context is
        // given up while its bitmap still exists.
        GraphicsContext::CurrentScope scope(bitmap.get());
        GraphicsContext* context = GraphicsContext::current();
        if (context != bitmap.get()) {
            ++failures;
            continue;
        }
        context->drawGradient(Gradient::axial({0, 0}, {64, 0}, {{0, color}, {1, color}}, true, true));
        context->saveGState();
        context->setShadow(Shadow({20, -20}, 2, {0, 0, 0, 0.5}));   // well away from the samples
        context->setAlpha(0.5);
        context->beginTransparencyLayer();
        context->setFillColor({1, 1, 1, 1});
        context->fillRect(Rect(8, 40, 16, 16));
        // The squares overlap at x 16 to 24. The layer is composited once at alpha 0.5, so the
        // overlap must look like a single square: green 0.2 becomes 0.6, where two separate
        // half-transparent fills would give 0.8.
        context->fillRect(Rect(16, 40, 16, 16));
        context->endTransparencyLayer();
        context->restoreGState();
        context->saveGState();
        context->clipToMask(Rect(40, 0, 24, 24), mask);
        context->setBlendMode(BlendMode::PlusDarker);
        context->setFillColor({0.5, 0.5, 0.5, 1});
        context->fillRect(Rect(0, 0, 64, 64));
        context->restoreGState();
        context->drawPDFPage(page, 0, Rect(0, 28, 8, 8));

        const Pixel plain = pixelAt(*bitmap, 60, 4);
        // Samples count rows from the top while the drawing counts from the bottom: row 16 of 64
        // lies near y 47, inside the squares at 40 to 56.
        const Pixel layered = pixelAt(*bitmap, 20, 16);   // inside both squares
        const Pixel darker = pixelAt(*bitmap, 50, 60);    // plus darker inside the mask
        const Pixel fromPage = pixelAt(*bitmap, 4, 32);
        const Pixel expected = premultiplied(color.r, color.g, color.b);
        auto near = [](const Pixel& a, const Pixel& b) {
            return std::abs(a.a - b.a) <= 3 && std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3
                && std::abs(a.b - b.b) <= 3;
        };
        auto mixWhite = [](double c) { return c * 0.5 + 0.5; };
        // Plus darker with grey 0.5 takes 0.5 off each component and stops at zero: 0.9 gives 0.4,
        // 0.2 gives 0.
        auto darken = [](double c) { return std::max(0.0, c + 0.5 - 1); };
        // A round adds at most one failure, however many samples differ.
        if (!near(plain, expected)
            || !near(layered, premultiplied(mixWhite(color.r), mixWhite(color.g), mixWhite(color.b)))
            || !near(darker, premultiplied(darken(color.r), darken(color.g), darken(color.b)))
            || !near(fromPage, premultiplied(0, 1, 0)))
            ++failures;
    }
    return failures;
}

}  // namespace

TEST(Threads, TwoThreadsDrawIntoTheirOwnBitmapsAtOnce)
{
    auto pdf = PDFContext::createForData(Rect(0, 0, 10, 10));
    pdf->beginPage();
    pdf->setFillColor({0, 1, 0, 1});
    pdf->fillRect(Rect(0, 0, 10, 10));
    ASSERT_TRUE(pdf->close());
    auto page = PDFDocument::createWithData(pdf->data());
    // The fatal assertions come before the threads start; returning from the test with a joinable
    // std::thread would terminate the process.
    ASSERT_TRUE(page);

    std::atomic<bool> go{false};
    // A count left at -1 means that the thread never stored its result, which also fails the
    // checks below.
    int failuresA = -1, failuresB = -1;
    std::thread a([&] { failuresA = drawRepeatedly({0.9, 0.2, 0.1, 1}, *page, go); });
    std::thread b([&] { failuresB = drawRepeatedly({0.1, 0.6, 0.8, 1}, *page, go); });
    go = true;
    // The joins make the counts readable here and keep page and go alive for as long as the
    // threads use them.
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    EXPECT_EQ(GraphicsContext::current(), nullptr);   // the threads' stacks were their own
}

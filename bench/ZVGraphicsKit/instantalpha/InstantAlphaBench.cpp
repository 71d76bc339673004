// One background removal on a 12-megapixel photo (the rocket photo of the tests scaled to
// 4240 x 2830), and its scan-line fill beside a plain breadth-first flood fill over the
// same colour test:
//
// - BM_Removal: what the tool does on release, a transaction at a point of the sky and
//   its commit: the colour test on the GPU, its read-back, the fill, the mask's upload,
//   the merge with the committed mask ("MultiplyAlpha") and the mask applied
//   ("CopyAlpha"), finished on the GPU;
// - BM_ColourTest: the colour test and its read-back alone;
// - BM_ScanlineFill: the processor's fill over a copy of that read-back;
// - BM_BreadthFirstFill (the peer): a breadth-first fill, four-way, that closes each
//   pixel as it queues it, over the same copy into the same mask; both masks are checked
//   equal before the run.
//
// Ratios printed at the end: the fill's share of a removal, and the fill's time over the
// breadth-first fill's. Run on two cores with llvmpipe on two threads:
//
//   LP_NUM_THREADS=2 nice taskset -c 6,7 bench_instant_alpha [--rounds=N]

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>
#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessor.h>
#include <ZVGraphicsKit/ZVInstantAlphaProcessor/ZVInstantAlphaProcessorInitialize.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 4240;
constexpr int kHeight = 2830;
constexpr float kTolerance = 20;
// The sky right of the rocket's nose, as in the tests' photo, scaled.
const platform::Point kSeed(330 * 6.625, 60 * 6.625);

struct Setup {
    std::shared_ptr<ZVInstantAlphaProcessor> processor;
    std::shared_ptr<ZVGPUFilter> colourTest;
    std::vector<std::uint8_t> readBack;   // the colour test, RGBA
    int maskWidth = 0;                     // the input texture's width
    int maskHeight = 0;
    std::size_t filled = 0;
};

std::vector<std::uint8_t> colourTestBytes(Setup& s)
{
    const std::shared_ptr<ZVGPUImage> test = s.colourTest->outputImage();
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> bytes = test->texture()->copyRGBA8FromRect(platform::Rect(0, 0, kWidth, kHeight), &size);
    return std::vector<std::uint8_t>(bytes.get(), bytes.get() + size);
}

// The peer: breadth-first, each pixel queued once (closed when queued).
void breadthFirstFill(std::uint8_t* data, std::uint8_t* mask, int maskRowBytes, int width, int height, int x, int y)
{
    std::vector<std::uint32_t> queue;
    auto visit = [&](int px, int py) {
        std::uint8_t* pixel = data + (std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4;
        if (pixel[0] != 0)
            return;
        std::memset(pixel, 0xFF, 4);
        mask[std::size_t(py) * std::size_t(maskRowBytes) + std::size_t(px)] = 255;
        queue.push_back(std::uint32_t(py) << 16 | std::uint32_t(px));
    };
    // The seed is taken without a test, as the scan-line fill does.
    data[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4] = 0;
    visit(x, y);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int px = int(queue[head] & 0xFFFF);
        const int py = int(queue[head] >> 16);
        if (px > 0)
            visit(px - 1, py);
        if (px < width - 1)
            visit(px + 1, py);
        if (py > 0)
            visit(px, py - 1);
        if (py < height - 1)
            visit(px, py + 1);
    }
}

Setup& setup()
{
    static Setup* s = [] {
        auto* s = new Setup;
        const QImage photo = QImage(QStringLiteral(TF_BENCH_PHOTO))
                                 .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        if (photo.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", TF_BENCH_PHOTO);
            std::exit(1);
        }
        s->processor = ZVInstantAlphaProcessor::initWithImage(ZVImage::initWithCGImage(photo));
        if (!s->processor->labImage()) {
            std::fprintf(stderr, "no Lab picture: are the filter resources at %s?\n", TF_BENCH_RESOURCES_DIR);
            std::exit(1);
        }
        // A first removal, so that every timed one merges with a committed mask.
        s->processor->beginTransactionAtLocation(kSeed, kTolerance);
        s->processor->commitTransaction();
        s->maskWidth = int(s->processor->inputImage()->texture()->pixelsWide());
        s->maskHeight = int(s->processor->inputImage()->texture()->pixelsHigh());

        // The processor's own colour test, made the same way.
        s->colourTest = ZVGPUFilter::filterWithName(QStringLiteral("ColorMask"));
        s->colourTest->setValueForKey(platform::Value(5), u"ZVPixelFormat");
        s->colourTest->setInputImage(s->processor->labImage());
        s->colourTest->setValueForKey(platform::Value(kTolerance * kTolerance), u"tolerance");
        const platform::Color seed = s->processor->currentColor();
        s->colourTest->setValueForKey(
            platform::Value(ZVGPUVector::vectorWithArray({platform::Value(float(seed.redComponent())),
                                                          platform::Value(float(seed.greenComponent())),
                                                          platform::Value(float(seed.blueComponent()))})),
            u"color");
        s->readBack = colourTestBytes(*s);

        // Same work, same result.
        std::vector<std::uint8_t> a = s->readBack, b = s->readBack;
        std::vector<std::uint8_t> maskA(std::size_t(s->maskWidth) * std::size_t(s->maskHeight), 0), maskB = maskA;
        const int x = int(s->processor->location().x), y = int(s->processor->location().y);
        s->processor->floodfill8(a.data(), kWidth * 4, maskA.data(), s->maskWidth, kWidth, kHeight, x, y);
        breadthFirstFill(b.data(), maskB.data(), s->maskWidth, kWidth, kHeight, x, y);
        for (std::uint8_t m : maskA)
            s->filled += m == 255;
        if (maskA != maskB || a != b) {
            std::fprintf(stderr, "the two fills differ\n");
            std::exit(1);
        }
        std::printf("%d x %d picture, %zu pixels filled (%.0f %%)\n", kWidth, kHeight, s->filled,
                    100.0 * double(s->filled) / (double(kWidth) * kHeight));
        return s;
    }();
    return *s;
}

// Everything the GPU was given is done before the clock stops.
void finishGPU()
{
    zvgpu::GPUScope scope;
    glFinish();
}

void BM_Removal(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        s.processor->beginTransactionAtLocation(kSeed, kTolerance);
        s.processor->commitTransaction();
        finishGPU();
    }
}

void BM_ColourTest(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(colourTestBytes(s));
}

// The fills work in place: each gets a fresh copy of the read-back and a cleared mask,
// outside the clock.
template <class Fill>
void fillCase(benchmark::State& state, Fill fill)
{
    Setup& s = setup();
    std::vector<std::uint8_t> data(s.readBack.size());
    std::vector<std::uint8_t> mask(std::size_t(s.maskWidth) * std::size_t(s.maskHeight));
    const int x = int(s.processor->location().x), y = int(s.processor->location().y);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(data.data(), s.readBack.data(), data.size());
        std::memset(mask.data(), 0, mask.size());
        state.ResumeTiming();
        fill(s, data.data(), mask.data(), x, y);
        benchmark::ClobberMemory();
    }
    state.counters["filled"] = double(s.filled);
}

void BM_ScanlineFill(benchmark::State& state)
{
    fillCase(state, [](Setup& s, std::uint8_t* data, std::uint8_t* mask, int x, int y) {
        s.processor->floodfill8(data, kWidth * 4, mask, s.maskWidth, kWidth, kHeight, x, y);
    });
}

void BM_BreadthFirstFill(benchmark::State& state)
{
    fillCase(state, [](Setup& s, std::uint8_t* data, std::uint8_t* mask, int x, int y) {
        breadthFirstFill(data, mask, s.maskWidth, kWidth, kHeight, x, y);
    });
}

BENCHMARK(BM_Removal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanlineFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreadthFirstFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    if (qEnvironmentVariableIsEmpty("TF_RESOURCES_DIR"))
        qputenv("TF_RESOURCES_DIR", TF_BENCH_RESOURCES_DIR);
    QGuiApplication app(argc, argv);
    ZVInstantAlphaProcessorInitialize();
    setup();
    const std::vector<benchsupport::Comparison> comparisons = {
        {"scan-line fill / removal (the fill's share)", {"BM_ScanlineFill"}, {"BM_Removal/real_time"}},
        {"colour test and read-back / removal", {"BM_ColourTest/real_time"}, {"BM_Removal/real_time"}},
        {"scan-line fill / breadth-first fill", {"BM_ScanlineFill"}, {"BM_BreadthFirstFill"}},
    };
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}

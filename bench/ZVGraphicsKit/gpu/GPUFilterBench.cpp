// Times the GPU filters on one picture, compute only: upload, the filter's passes and
// read-back, each finished before the next starts (llvmpipe queues work until a flush).
//
//   bench_gpu_filters <picture> blur [radius] [runs]
//   bench_gpu_filters <picture> rotoscope [level] [runs] [type] [borders]
//
// One untimed run first (it builds the programs and warms the allocator), then `runs`
// timed runs, one line each. For the rotoscope a further run times every filter of the
// graph on its own (each registered name wrapped by a timing filter) and prints the split.

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>
#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Processor time of the whole process (llvmpipe's threads included): what the work
// cost, whatever else the machine runs.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // 2 s and 500,000,000 ns give 2.5. With several threads busy the result grows faster than the
    // wall clock: two threads working for 1 s add 2 s.
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Blocks until the GL commands issued so far are complete. The scope is opened first because
// glFinish acts on the current context. Without this call, queued work would be charged to
// whichever stage is timed next.
void finish()
{
    zvgpu::GPUScope scope;
    glFinish();
}

// The first three fields are wall-clock seconds and add up to total(). The processor fields count
// the time of all threads, so they can exceed their wall-clock counterparts.
struct Timing {
    double upload = 0, filter = 0, readBack = 0;
    double filterProcessor = 0, totalProcessor = 0;
    double total() const { return upload + filter + readBack; }
};

// Takes one picture through upload, filter and read-back, reading both clocks at the stage
// boundaries. The filter may be reused from run to run, since its input is set and cleared here.
Timing runOnce(const QImage& picture, const std::shared_ptr<ZVGPUFilter>& filter)
{
    Timing timing;
    const double p0 = processorSeconds();
    const Clock::time_point t0 = Clock::now();
    const std::shared_ptr<ZVGPUImage> input = ZVGPUImage::initWithCGImage(picture, 1);
    finish();
    const Clock::time_point t1 = Clock::now();
    const double p1 = processorSeconds();
    filter->setInputImage(input);
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    // The output is already in hand, so the input can be taken off; the filter then holds no input
    // between runs. This still counts as filter time.
    filter->setInputImage(nullptr);
    finish();
    const Clock::time_point t2 = Clock::now();
    const double p2 = processorSeconds();
    const platform::Size size = output->extent().size;
    std::size_t bytes = 0;
    const std::unique_ptr<std::uint8_t[]> pixels =
        output->texture()->copyRGBA8FromRect(platform::Rect(0, 0, size.width, size.height), &bytes);
    const Clock::time_point t3 = Clock::now();
    // RGBA8 takes four bytes a pixel, so a 100 x 50 output must give 20,000 bytes. The check comes
    // after t3 and so stays out of the read-back time; a failure ends the process, as a timing
    // without pixels means nothing.
    if (!pixels || bytes != std::size_t(size.width * size.height * 4)) {
        std::fprintf(stderr, "read-back failed\n");
        std::exit(1);
    }
    timing.filterProcessor = p2 - p1;
    timing.totalProcessor = processorSeconds() - p0;
    timing.upload = seconds(t0, t1);
    timing.filter = seconds(t1, t2);
    timing.readBack = seconds(t2, t3);
    return timing;
}

// Each filter of the rotoscope graph, by name, with the time of its passes.
std::map<QString, std::pair<int, double>> gStageTimes;
// The map sorts by name, so this keeps the order in which the stages first completed, for
// printing.
std::vector<QString> gStageOrder;

// Stands in for a registered filter and runs the base class's outputImage() between two finishes.
// Times add up per name, so a filter used several times in the graph gets one entry with its
// count.
class TimedFilter : public ZVGPUFilter {
public:
    std::shared_ptr<ZVGPUImage> outputImage() override
    {
        // Drains work queued by earlier stages, which would otherwise be counted in this one.
        finish();
        const Clock::time_point t0 = Clock::now();
        std::shared_ptr<ZVGPUImage> output = ZVGPUFilter::outputImage();
        finish();
        auto& entry = gStageTimes[name()];
        // A name not seen before gets a zeroed entry from the map, so a count of 0 marks its first
        // use.
        if (entry.first == 0)
            gStageOrder.push_back(name());
        entry.first += 1;
        entry.second += seconds(t0, Clock::now());
        return output;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <picture> blur|rotoscope [radius|level] [runs] [type] [borders]\n", argv[0]);
        return 2;
    }
    // Set only when empty, so the caller's environment can choose another renderer. It has to be
    // in place before the application and the GPU kit start.
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    if (qEnvironmentVariableIsEmpty("TF_RESOURCES_DIR"))
        qputenv("TF_RESOURCES_DIR", TF_BENCH_RESOURCES_DIR);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ZVGPUKitInitialize();

    const QImage picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Converting a null image gives a null image, so this one test also catches a picture that
    // failed to load.
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString what = QString::fromLatin1(argv[2]);
    // Any word other than "blur" selects the rotoscope.
    const bool blur = what == u"blur";
    // The optional arguments go by position: to pass a type, the level and the runs must be given
    // too. Text that is not a number reads as 0, which for the runs means that no timed line is
    // printed.
    const float amount = argc > 3 ? std::strtof(argv[3], nullptr) : (blur ? 10.0f : 0.55f);
    const int runs = argc > 4 ? std::atoi(argv[4]) : 1;
    const int type = argc > 5 ? std::atoi(argv[5]) : 0;
    const bool borders = argc > 6 ? std::atoi(argv[6]) != 0 : true;

    auto makeFilter = [&] {
        std::shared_ptr<ZVGPUFilter> filter =
            ZVGPUFilter::filterWithName(blur ? QStringLiteral("CIGaussianBlur") : QStringLiteral("CIRotoscope"));
        // The defaults go in first, so that the values set below override them and not the
        // reverse.
        filter->setDefaults();
        if (blur) {
            filter->setValueForKey(platform::Value(amount), u"inputRadius");
        } else {
            filter->setValueForKey(platform::Value(amount), u"inputLevel");
            filter->setValueForKey(platform::Value(type), u"inputType");
            filter->setValueForKey(platform::Value(borders), u"inputBorders");
        }
        return filter;
    };
    const std::shared_ptr<ZVGPUFilter> filter = makeFilter();
    std::printf("%s %dx%d %s %g\n", argv[1], picture.width(), picture.height(), argv[2], amount);
    runOnce(picture, filter);   // warm-up
    for (int run = 0; run < runs; ++run) {
        const Timing t = runOnce(picture, filter);
        std::printf("run %d: upload %.3f s, filter %.3f s, read-back %.3f s, total %.3f s"
                    " (processor time: filter %.3f s, total %.3f s)\n",
                    run + 1, t.upload, t.filter, t.readBack, t.total(), t.filterProcessor, t.totalProcessor);
    }

    if (!blur) {
        // Registered only after the plain runs, so that the extra finishes of the timing filters
        // do not slow those down.
        for (const char* name : {"CIRGB2LAB", "CIBilateralBlur3", "CIDogSep", "CIColorQuantificationToRGB", "CIPainted",
                                 "CIPainted10", "CILAB2RGB", "CIColorInvert", "CIMultiply"}) {
            ZVGPUFilter::registerFilterName(
                QString::fromLatin1(name),
                [](const QString& n) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName<TimedFilter>(n); },
                {});
        }
        // Uses a newly made filter, not the one from the runs above, which was created before the
        // timing filters were registered.
        const Timing t = runOnce(picture, makeFilter());
        std::printf("stages (each finished before the next):\n");
        double sum = 0;
        for (const QString& name : gStageOrder) {
            const auto& [count, time] = gStageTimes[name];
            sum += time;
            std::printf("  %-28s %d pass%s %.3f s\n", qPrintable(name), count, count == 1 ? " " : "es", time);
        }
        // The filter's time also covers work outside the timed stages, so the two figures can
        // differ. The added finishes also make this run a poor match for the runs printed above.
        std::printf("  sum %.3f s of the filter's %.3f s\n", sum, t.filter);
    }
    return 0;
}

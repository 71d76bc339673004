#include <ZVGraphicsKit/ZVGPUKit/Rotoscope/ZVGPURotoscopeFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>

#include <algorithm>
#include <mutex>

using platform::Value;

namespace {

const QString kUsePaintedFilterKey = QStringLiteral("ZVGPUUsePaintedFilter");

// One filter of the graph, by name: made anew (its program comes from the cache),
// rendering 8-bit RGBA, given the parameters and the input. A filter that cannot be made
// gives nothing, and so do the stages after it.
class GraphStage {
public:
    GraphStage(const QString& name, bool withDefaults)
        : m_filter(ZVGPUFilter::filterWithName(name))
    {
        if (!m_filter)
            return;
        if (withDefaults)
            m_filter->setDefaults();
        m_filter->setValueForKey(Value(1), u"ZVPixelFormat");
    }

    GraphStage& set(QStringView key, const Value& value)
    {
        if (m_filter)
            m_filter->setValueForKey(value, key);
        return *this;
    }

    std::shared_ptr<ZVGPUImage> run(const std::shared_ptr<ZVGPUImage>& input)
    {
        if (!m_filter)
            return nullptr;
        m_filter->setInputImage(input);
        std::shared_ptr<ZVGPUImage> output = m_filter->outputImage();
        m_filter->setInputImage(nullptr);
        return output;
    }

private:
    std::shared_ptr<ZVGPUFilter> m_filter;
};

// Whether the painted colours use "CIPainted" (true) or "CIPainted10", decided at the
// first call in the process.
bool usePaintedFilter()
{
    static std::once_flag once;
    static bool choice = false;
    std::call_once(once, [] {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        if (defaults.hasValueForKey(kUsePaintedFilterKey)) {
            choice = defaults.boolForKey(kUsePaintedFilterKey);
        } else {
            // GPUs on which the optimised painted filter is known to render badly.
            zvgpu::GPUScope scope;
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const QString name = renderer ? QString::fromUtf8(renderer) : QString();
            if (name.contains(QStringLiteral("Radeon R9")) || name.contains(QStringLiteral("FirePro D"))) {
                choice = true;
                ZV_WARN(QStringLiteral("Forcing Painted filter on GPU '%1'").arg(name));
            }
        }
        ZV_WARN(QStringLiteral("Use non optimized Painted filter : %1").arg(int(choice)));
    });
    return choice;
}

QStringList stringsOf(const Value& value)
{
    QStringList list;
    for (const Value& item : value.toList())
        list << item.toString();
    return list;
}

}  // namespace

const platform::ClassInfo& ZVGPURotoscopeFilter::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVGPURotoscopeFilter, ZVGPUFilter>("ZVGPURotoscopeFilter").build();
    return info;
}

void ZVGPURotoscopeFilter::initialize()
{
    registerFilterName(
        QStringLiteral("CIRotoscope"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<ZVGPURotoscopeFilter>(name); },
        {});
}

platform::ValueMap ZVGPURotoscopeFilter::filterDescription()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    QString path = bundle.pathForResource(QStringLiteral("CIRotoscope.filter"));
    if (path.isEmpty())
        path = bundle.pathForResource(QStringLiteral("Filters/CIRotoscope.filter"));
    return path.isEmpty() ? platform::ValueMap() : ZVCategory::ZVMetaData(path).toMap();
}

QStringList ZVGPURotoscopeFilter::inputKeys() const
{
    return stringsOf(filterDescription().value(QStringLiteral("inputKeys")));
}

QStringList ZVGPURotoscopeFilter::outputKeys() const
{
    return stringsOf(filterDescription().value(QStringLiteral("outputKeys")));
}

platform::ValueMap ZVGPURotoscopeFilter::attributes() const
{
    return filterDescription().value(QStringLiteral("attributes")).toMap();
}

void ZVGPURotoscopeFilter::setDefaults()
{
    setValueForKey(Value(0.55f), u"inputLevel");
    setValueForKey(Value(true), u"inputBorders");
    setValueForKey(Value(0), u"inputType");
}

std::shared_ptr<ZVGPUImage> ZVGPURotoscopeFilter::outputImage()
{
    const qint64 type = valueForKey(u"inputType").toInt();
    const bool borders = valueForKey(u"inputBorders").toBool();
    const float level = valueForKey(u"inputLevel").toFloat();
    const bool edges = borders || type == 1;
    const bool multiply = borders && type != 1;

    // The parameters run between two settings by the level: up to 0.5 the gentlest,
    // from there to the strongest at 1. The weights of the strong ends are floats, those
    // of the gentle ends doubles; each result is kept as a float.
    const float a = level < 0.5f ? 0.0f : (level - 0.5f) * 2.0f;
    const float b = 1.0f - a;
    const float sd = float(2.7440481f * a + 0.008396999910473824 * b);
    const float sr = float(0.6860120f * a + 0.0020989999175071716 * b);
    const float sigmaR = float(1.8136160f * a + 0.9461809992790222 * b);
    const float tau = float(0.9758250f * a + 0.9653949737548828 * b);
    const float sigmaE = float(1.5614370f * a + 0.5569729804992676 * b);
    const float phi = float(2.0f * a + 2.0 * b);
    const float e = float(0.0f * a + 0.0 * b);

    // Pictures are let go as soon as no later stage needs them (a large photo's stages
    // hold tens of megabytes each).
    std::shared_ptr<ZVGPUImage> lab = GraphStage(QStringLiteral("CIRGB2LAB"), true).run(inputImage());

    GraphStage bilateral(QStringLiteral("CIBilateralBlur3"), false);
    std::shared_ptr<ZVGPUImage> smoothed = bilateral.set(u"sd", Value(sd)).set(u"sr", Value(sr)).run(lab);
    lab.reset();
    std::shared_ptr<ZVGPUImage> firstSmoothed = type == 0 ? smoothed : nullptr;
    if (level > 0) {
        const float o = std::min(1.0f, 2.0f * level);
        bilateral.set(u"sd", Value(float(1.531501 * o))).set(u"sr", Value(float(0.032875 * o)));
        smoothed = bilateral.run(smoothed);
    }

    // The edges: a difference of Gaussians in two separable passes (across, then along
    // the columns), bright where there are lines.
    std::shared_ptr<ZVGPUImage> edgePicture;
    if (edges) {
        GraphStage dog(QStringLiteral("CIDogSep"), true);
        dog.set(u"sigma_r", Value(sigmaR)).set(u"tau", Value(tau)).set(u"sigma_e", Value(sigmaE));
        dog.set(u"phi", Value(phi)).set(u"e", Value(e));
        const std::shared_ptr<ZVGPUImage> rows = dog.set(u"pass", Value(0)).run(smoothed);
        edgePicture = dog.set(u"pass", Value(1)).run(rows);
    }

    std::shared_ptr<ZVGPUImage> colours;
    if (type == 1) {
        // Lines only: no colour filter is made.
    } else if (type == 0) {
        bilateral.set(u"sr", Value(sr)).set(u"sd", Value(float(2.0f * sd)));
        std::shared_ptr<ZVGPUImage> flattened = bilateral.run(bilateral.run(firstSmoothed));
        firstSmoothed.reset();
        smoothed.reset();
        colours = GraphStage(QStringLiteral("CIColorQuantificationToRGB"), true)
                      .set(u"nbins", Value(4.0f))
                      .set(u"phi_q", Value(3.4f))
                      .run(flattened);
    } else {
        std::shared_ptr<ZVGPUImage> painted;
        if (usePaintedFilter())
            painted = GraphStage(QStringLiteral("CIPainted"), false).set(u"inputRadius", Value(10.0f)).run(smoothed);
        else
            painted = GraphStage(QStringLiteral("CIPainted10"), false).run(smoothed);
        smoothed.reset();
        colours = GraphStage(QStringLiteral("CILAB2RGB"), false).run(painted);
    }

    // Dark lines on white.
    std::shared_ptr<ZVGPUImage> lines;
    if (edges) {
        lines = GraphStage(QStringLiteral("CIColorInvert"), false).run(edgePicture);
        edgePicture.reset();
    }
    if (type == 1)
        return lines;
    if (!multiply)
        return colours;
    return GraphStage(QStringLiteral("CIMultiply"), true)
        .set(u"factor", Value(ZVGPUVector::vectorWithArray({Value(1.0f), Value(1.0f)})))
        .set(u"inputImage1", Value(lines))
        .run(colours);
}

#include <ZVGraphicsKit/Colour/ZVHalftone.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

namespace {

constexpr double kMinimumSize = 5;
// Dots filled by one drawing call. Within one walk along a row the dots never overlap
// (their centres are a spacing apart and no dot is wider than that), so a few of them
// filled together look exactly as if each were filled on its own, at a fraction of the
// cost of one call per dot.
constexpr std::size_t kDotsPerFill = 16;

template <class Each>
void forEachChunk(const ZVHalftone::DotScreen& screen, Each each)
{
    std::size_t begin = 0;
    for (std::size_t end : screen.walkEnds) {
        for (std::size_t i = begin; i < end; i += kDotsPerFill)
            each(i, std::min(end, i + kDotsPerFill));
        begin = end;
    }
}

// Coverage of the pixels of a mask by disks, composited as separate opaque fills would
// be (1 - (1 - a)(1 - b) where two overlap). `toDevice` maps user space to the mask's
// pixel grid, y up, with the mask's first row at the top (or at the bottom when
// `firstRowAtBottom`); it only scales (the same in x and y) and moves.
void rasterizeDots(QImage& mask, const ZVHalftone::DotScreen& screen, const platform::AffineTransform& toDevice,
                   bool firstRowAtBottom)
{
    const int width = mask.width(), height = mask.height();
    const double scale = std::abs(toDevice.a);
    for (const ZVHalftone::Dot& dot : screen.dots) {
        const Point c = toDevice.apply(dot.center);
        const double r = dot.diameter / 2 * scale;
        // Below half a pixel the edge ramp is wider than the dot: scale it to its area.
        const double peak = r < 0.5 ? 2 * r : 1;
        const int x0 = std::max(0, int(std::floor(c.x - r - 0.5))), x1 = std::min(width - 1, int(std::floor(c.x + r + 0.5)));
        const int y0 = std::max(0, int(std::floor(c.y - r - 0.5))), y1 = std::min(height - 1, int(std::floor(c.y + r + 0.5)));
        // Pixel centres within r - 0.5 are covered, beyond r + 0.5 untouched.
        const double inner = r > 0.5 ? (r - 0.5) * (r - 0.5) : -1, outer = (r + 0.5) * (r + 0.5);
        for (int y = y0; y <= y1; ++y) {
            uchar* row = mask.scanLine(firstRowAtBottom ? y : height - 1 - y);
            const double dy = y + 0.5 - c.y;
            for (int x = x0; x <= x1; ++x) {
                const double dx = x + 0.5 - c.x;
                const double squared = dx * dx + dy * dy;
                if (squared >= outer)
                    continue;
                if (squared <= inner) {
                    row[x] = 255;
                    continue;
                }
                const int add = int((r + 0.5 - std::sqrt(squared)) * peak * 255 + 0.5);
                row[x] = uchar(row[x] + add - (row[x] * add + 127) / 255);
            }
        }
    }
}

platform::Path ovals(const ZVHalftone::DotScreen& screen, std::size_t begin, std::size_t end)
{
    platform::Path path;
    for (std::size_t i = begin; i < end; ++i) {
        const ZVHalftone::Dot& dot = screen.dots[i];
        path.addEllipse(ZVMakeRectFromCenterAndSize(dot.center, platform::Size(dot.diameter, dot.diameter)));
    }
    return path;
}

}  // namespace

ZVHalftone::ZVHalftone()
    : ZVHalftone(ZVGradient::gradientWithStartingColor(platform::Color::blackColor(), platform::Color::whiteColor()), 10,
                 false)
{
}

ZVHalftone::ZVHalftone(std::shared_ptr<const ZVGradient> gradient, double size, bool stagger)
    : _gradient(std::move(gradient)), _size(size < kMinimumSize ? kMinimumSize : size), _stagger(stagger)
{
}

ZVHalftone::~ZVHalftone() = default;

std::shared_ptr<ZVHalftone> ZVHalftone::halftoneWithGradient(std::shared_ptr<const ZVGradient> gradient, double size,
                                                             bool stagger)
{
    return std::make_shared<ZVHalftone>(std::move(gradient), size, stagger);
}

void ZVHalftone::prepareSampleImageForPath(const ZVBezierPath& outline)
{
    cleanupSampleImage();
    const Rect bounds = outline.bounds();
    // A picture of the bounds' size, one pixel per point, rounded up.
    const int width = int(std::ceil(std::max(1.0f, float(bounds.width()))));
    const int height = int(std::ceil(std::max(1.0f, float(bounds.height()))));
    std::unique_ptr<platform::BitmapContext> sample = platform::BitmapContext::create(width, height);
    if (!sample) {
        ZV_WARN(QStringLiteral("Couldn't create bitmap context of size: {%1, %2}").arg(width).arg(height));
        return;
    }
    if (_gradient) {
        GraphicsContext::CurrentScope scope(sample.get());
        // Flipped, so that a row of the pixels is the same distance from the bounds'
        // bottom as the dots that read it.
        sample->concatCTM(platform::AffineTransform(1, 0, 0, -1, 0, bounds.height()));
        _gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, bounds.width(), bounds.height())));
    }
    _sample = std::move(sample);
}

void ZVHalftone::cleanupSampleImage()
{
    _sample.reset();
}

double ZVHalftone::brightnessAtPoint(Point point, const Rect& bounds) const
{
    if (bounds.width() < 1 || bounds.height() < 1)
        return 0;
    double x = std::max(0.0, point.x - bounds.minX());
    double y = std::max(0.0, point.y - bounds.minY());
    if (x >= bounds.width())
        x = bounds.width() - 1;
    if (y >= bounds.height())
        y = bounds.height() - 1;
    if (!_sample || !std::isfinite(x) || !std::isfinite(y))
        return 0;   // no picture: transparent, as a picture without pixels reads
    const int column = std::min(int(std::floor(x)), _sample->pixelsWide() - 1);
    const int row = std::min(int(std::floor(y)), _sample->pixelsHigh() - 1);
    std::uint32_t pixel;
    std::memcpy(&pixel, _sample->pixels() + row * _sample->bytesPerRow() + column * 4, 4);
    const float alpha = float(pixel >> 24) / 255.0f;
    if (alpha == 0)
        return 0;
    // The largest component, with the premultiplication undone.
    const std::uint32_t largest = std::max({(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff});
    return double(float(largest) / 255.0f / alpha);
}

ZVHalftone::DotScreen ZVHalftone::dotScreenForPath(const ZVBezierPath& outline, const Rect& visible)
{
    DotScreen screen;
    screen.bounds = Rect::null();
    const Rect b = outline.bounds();
    if (!std::isfinite(b.minX()) || !std::isfinite(b.minY()) || !std::isfinite(b.maxX()) || !std::isfinite(b.maxY()))
        return screen;
    prepareSampleImageForPath(outline);
    if (!_sample)
        return screen;   // without a sample every dot would be full size, over bounds too large to draw
    const double s = _size;
    auto visit = [&](double x, double y) {
        const double d = (1 - brightnessAtPoint(Point(x, y), b)) * s;
        if (!(d > 0.5))
            return;
        const Rect square = ZVMakeRectFromCenterAndSize(Point(x, y), platform::Size(d, d));
        screen.bounds = screen.bounds.unionWith(square);
        if (visible.isNull() || square.intersects(visible))
            screen.dots.push_back({Point(x, y), d});
    };
    auto endWalk = [&] {
        if (screen.walkEnds.empty() ? !screen.dots.empty() : screen.walkEnds.back() != screen.dots.size())
            screen.walkEnds.push_back(screen.dots.size());
    };
    bool shifted = false;
    for (double y = b.minY() - s; y <= b.maxY() + s; y += s * 0.5) {
        const double shift = (_stagger && shifted) ? s * 0.5 : 0;
        for (double x = b.midX() + shift; x <= b.maxX() + s; x += s)
            visit(x, y);
        endWalk();
        for (double x = b.midX() - shift; x >= b.minX() - s; x -= s)
            visit(x, y);
        endWalk();
        shifted = !shifted;
    }
    cleanupSampleImage();
    return screen;
}

bool ZVHalftone::paintThroughCoverageMask(const DotScreen& screen, const ZVGradient& dotPaint, bool opaqueColor) const
{
    auto* bitmap = dynamic_cast<platform::BitmapContext*>(GraphicsContext::current());
    if (!bitmap || screen.dots.empty())
        return false;
    // Shadows are cast from the shape drawn, not from the mask; separate opaque fills
    // differ from one shape under a translucent state or another blend mode.
    if (bitmap->shadow() || (opaqueColor && (bitmap->alpha() < 1 || bitmap->blendMode() != platform::BlendMode::Normal)))
        return false;
    // Circles stay circles on the pixel grid only when the transformation scales alike
    // in x and y without turning or mirroring x.
    const platform::AffineTransform ctm = bitmap->ctm();
    if (ctm.b != 0 || ctm.c != 0 || !(ctm.a > 0) || std::abs(ctm.d) != ctm.a || !ctm.isFinite())
        return false;
    const Rect device = ctm.applyToRect(screen.bounds)
                            .intersection(ctm.applyToRect(bitmap->clipBoundingBox()))
                            .integral()
                            .intersection(Rect(0, 0, bitmap->pixelsWide(), bitmap->pixelsHigh()));
    if (device.isEmpty())
        return true;   // nothing can show
    QImage mask(int(device.width()), int(device.height()), QImage::Format_Alpha8);
    if (mask.isNull())
        return false;
    mask.fill(0);
    // In a flipped context the picture's first row lies at the bottom of the pixels.
    const bool flipped = ctm.d < 0;
    rasterizeDots(mask, screen, ctm.concat(platform::AffineTransform::translation(-device.minX(), -device.minY())), flipped);

    const Rect user = ctm.inverted()->applyToRect(device);
    bitmap->saveGState();
    bitmap->clipToMask(user, mask);
    if (opaqueColor) {
        bitmap->setFillColor(ZVColorToCGColor(dotPaint.colorStops().front()->color()));
        bitmap->fillRect(user);
    } else {
        dotPaint.fillPlatformPath(platform::Path::rect(screen.bounds), platform::FillRule::NonZero, screen.bounds);
    }
    bitmap->restoreGState();
    return true;
}

void ZVHalftone::paintDotsSeparately(const DotScreen& screen, const ZVGradient& dotPaint) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (paintThroughCoverageMask(screen, dotPaint, true))
        return;
    context->saveGState();
    context->setFillColor(ZVColorToCGColor(dotPaint.colorStops().front()->color()));
    forEachChunk(screen, [&](std::size_t begin, std::size_t end) { context->fillPath(ovals(screen, begin, end)); });
    context->restoreGState();
}

void ZVHalftone::paintDotsAsOneShape(const DotScreen& screen, const ZVGradient& dotPaint) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (screen.dots.empty() || paintThroughCoverageMask(screen, dotPaint, false))
        return;
    if (!context->isDrawingToScreen()) {
        // Printing: one path of every dot, so that the output stays vector.
        platform::Path all = ovals(screen, 0, screen.dots.size());
        dotPaint.fillPlatformPath(all, platform::FillRule::NonZero, screen.bounds);
        return;
    }
    // On screen the dots are filled in small groups into a layer and the paint is laid
    // over them keeping only what they cover: the same picture as one filled path, without
    // holding a path of every dot.
    context->beginTransparencyLayer(screen.bounds);
    context->setFillColor(platform::RGBAColor::black());
    forEachChunk(screen, [&](std::size_t begin, std::size_t end) { context->fillPath(ovals(screen, begin, end)); });
    context->setBlendMode(platform::BlendMode::SourceIn);
    dotPaint.fillPlatformPath(platform::Path::rect(screen.bounds), platform::FillRule::NonZero, screen.bounds);
    context->endTransparencyLayer();
}

void ZVHalftone::fillPath(const ZVBezierPath& outline, const ZVGradient& dotPaint)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || dotPaint.colorStops().empty())
        return;
    // Dots wholly outside the clip cannot show and are not drawn.
    const Rect visible = context->clipBoundingBox();
    if (visible.isNull())
        return;
    const DotScreen screen = dotScreenForPath(outline, visible);
    const bool opaqueColor =
        dotPaint.isSingleColorGradient() && dotPaint.colorStops().front()->color().alphaComponent() == 1;
    if (opaqueColor)
        paintDotsSeparately(screen, dotPaint);
    else
        paintDotsAsOneShape(screen, dotPaint);
}

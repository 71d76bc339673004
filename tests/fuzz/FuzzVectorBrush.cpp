// Vector-brush SVG files: read, then painted along a small curved target, as every
// element drawn with the brush does.

#include "FuzzSupport.h"

#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>

// Feeds each input to ZVVectorBrush as an SVG file, then fills and strokes one fixed curve with
// the brush on a small bitmap.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzsupport::writeFile(fuzzsupport::freshFolder(), QStringLiteral("brush.svg"),
                                                fuzzsupport::bytes(data, size));
    const auto brush = ZVVectorBrush::initWithSVGFile(path);
    fuzzsupport::require(brush != nullptr, "the reader always makes a brush");

    auto target = ZVBezierPath::bezierPath();
    target->moveToPoint(platform::Point(4, 16));
    // The control points at y 40 and -8 bend the curve about 7 units to each side of y 16, so it
    // stays inside the 32-high bitmap.
    target->curveToPoint(platform::Point(60, 16), platform::Point(20, 40), platform::Point(44, -8));
    const auto context = platform::BitmapContext::create(64, 32);
    // The two drawing calls take no context; they need this one current until the function
    // returns.
    platform::GraphicsContext::CurrentScope scope(context.get());
    brush->fillPath(*target, 6, 0);
    brush->strokePath(*target, platform::Color::colorWithCalibratedRed(0, 0, 1, 1), 6, 0.25f);
    return 0;
}

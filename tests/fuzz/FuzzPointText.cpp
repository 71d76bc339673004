// The text form of points ("{x, y}"), as settings and documents store them: what is read
// writes as a text that reads back to the same point.

#include "FuzzSupport.h"

#include <Platform/Core/GeometryText.h>

#include <cmath>

namespace {

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Point p = platform::NSPointFromString(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString text = platform::NSStringFromPoint(p);
    const platform::Point back = platform::NSPointFromString(text);
    fuzzsupport::require(same(back.x, p.x) && same(back.y, p.y), "a point reads back from its text", text);
    return 0;
}

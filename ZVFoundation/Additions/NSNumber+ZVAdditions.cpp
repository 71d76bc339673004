#include <ZVFoundation/Additions/NSNumber+ZVAdditions.h>

#include <Platform/Core/NumberText.h>

#include <algorithm>

namespace ZVAdditions {

platform::Value numberWithFloatTruncatedToPlaces(float value, std::int32_t places)
{
    // A negative precision would make a malformed C format; very many places add nothing.
    const int precision = std::clamp<std::int32_t>(places, 0, 40);
    const QByteArray text = platform::numbertext::formatFixed(double(value), precision);
    return platform::Value(float(platform::numbertext::parseDouble(text).value_or(double(value))));
}

}  // namespace ZVAdditions

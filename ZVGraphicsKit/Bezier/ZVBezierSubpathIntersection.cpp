/*
 * Creates, orders and compares the records of one crossing. Ordering looks at the holder's own
 * parameter alone, while equality takes both parameters and the other subpath, so two records can
 * order as the same and still be unequal.
 */
#include <ZVGraphicsKit/Bezier/ZVBezierSubpathIntersection.h>

#include <cstdint>
#include <functional>

// The raw address is stored beside the weak link because it can still be compared once the link
// has expired; it is not dereferenced here.
ZVBezierSubpathIntersection::ZVBezierSubpathIntersection(float param, float otherParam,
                                                         const std::shared_ptr<ZVBezierSubpath>& otherSubpath)
    : _param(param), _otherParam(otherParam), _otherSubpath(otherSubpath), _otherIdentity(otherSubpath.get())
{
}

std::shared_ptr<ZVBezierSubpathIntersection>
ZVBezierSubpathIntersection::pathIntersectionWithParameter(float param, float otherParam,
                                                           const std::shared_ptr<ZVBezierSubpath>& otherSubpath)
{
    return std::make_shared<ZVBezierSubpathIntersection>(param, otherParam, otherSubpath);
}

ZVBezierSubpathIntersection::Order
ZVBezierSubpathIntersection::compareWithIntersection(const ZVBezierSubpathIntersection& other) const
{
    if (_param < other._param)
        return Order::Ascending;
    if (_param > other._param)
        return Order::Descending;
    return Order::Same;
}

bool ZVBezierSubpathIntersection::isEqual(const platform::Object& object) const
{
    // An object of another type yields null and therefore compares unequal.
    const auto* other = dynamic_cast<const ZVBezierSubpathIntersection*>(&object);
    return other && _param == other->_param && _otherParam == other->_otherParam
           && _otherIdentity == other->_otherIdentity;
}

std::size_t ZVBezierSubpathIntersection::hash() const
{
    // The integer part of the parameter sum, as a signed 32-bit value widened.
    const double sum = double(_param) + double(_otherParam);
    // Converting an out-of-range double to an integer is undefined, so such sums, and NaN, count
    // as 0. Parameters 2.25 and 1.5 give 3.
    const std::int64_t whole = (sum > -2147483648.0 && sum < 2147483648.0) ? std::int64_t(std::int32_t(sum)) : 0;
    return std::hash<const void*>()(_otherIdentity) | std::size_t(whole);
}

QString ZVBezierSubpathIntersection::description() const
{
    return QString::asprintf("<ZVBezierSubpathIntersection: %p> parameter on parent: %f other subpath: %p other parameter: %f",
                             static_cast<const void*>(this), double(_param), static_cast<const void*>(_otherIdentity),
                             double(_otherParam));
}

/*
 * Creates ruler markers for paragraph layout through one shared helper. Each public function
 * supplies a picture name and a rule that turns the picture's width into the origin's x, which
 * decides the part of the picture that stands on the location. Both margins and the left and right
 * indents use the same picture and rule, so a caller has to keep track of which marker is which.
 */
#include <ZVAppKit/Rulers/ZVRulerView+TextLayoutMarkerSupport.h>

#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Rulers/RulerMarker.h>

#include <functional>

namespace ZVAppKit {

namespace {

// A marker with the named picture; the picture's origin along the ruler from its width.
std::shared_ptr<platform::RulerMarker> marker(platform::RulerView* ruler, float location, const QString& image,
                                              const std::function<double(double width)>& originX)
{
    std::shared_ptr<platform::Image> picture = platform::Image::imageNamed(image);
    // A picture that is not found counts as width 0 and the marker is still created, with the
    // origin the rule gives for 0.
    const double w = picture ? picture->size().width : 0;
    return std::make_shared<platform::RulerMarker>(ruler, location, picture, platform::Point(originX(w), 0));
}

double half(double w)
{
    return w * 0.5;
}

}  // namespace

std::shared_ptr<platform::RulerMarker> leftTabMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    // The hot spot is 4 from the picture's left edge, whatever its width.
    return marker(ruler, location, QStringLiteral("RulerTabLeft"), [](double) { return 4.0; });
}

std::shared_ptr<platform::RulerMarker> rightTabMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    // Mirrors the left tab: the hot spot is 4 from the right edge, so a picture 16 wide gets 12.
    return marker(ruler, location, QStringLiteral("RulerTabRight"), [](double w) { return w - 4; });
}

std::shared_ptr<platform::RulerMarker> centerTabMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    // Centres the picture on the location; a width of 9 gives 4.5.
    return marker(ruler, location, QStringLiteral("RulerTabCenter"), half);
}

std::shared_ptr<platform::RulerMarker> decimalTabMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerTabDecimal"), half);
}

std::shared_ptr<platform::RulerMarker> leftMarginMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerParaMargin"), half);
}

std::shared_ptr<platform::RulerMarker> rightMarginMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerParaMargin"), half);
}

std::shared_ptr<platform::RulerMarker> firstIndentMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerFirstParaLine"), half);
}

std::shared_ptr<platform::RulerMarker> leftIndentMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerParaMargin"), half);
}

std::shared_ptr<platform::RulerMarker> rightIndentMarkerWithRulerView(platform::RulerView* ruler, float location)
{
    return marker(ruler, location, QStringLiteral("RulerParaMargin"), half);
}

}  // namespace ZVAppKit

#pragma once

// The markers of text paragraphs on a ruler: tab stops (left, right, centre, decimal),
// the margins and the indents, each a new marker at the location with its picture
// ("RulerTabLeft", ...) standing on it by the picture's origin.

#include <memory>

namespace platform {
class RulerMarker;
class RulerView;
}

namespace ZVAppKit {

std::shared_ptr<platform::RulerMarker> leftTabMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> rightTabMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> centerTabMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> decimalTabMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> leftMarginMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> rightMarginMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> firstIndentMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> leftIndentMarkerWithRulerView(platform::RulerView* ruler, float location);
std::shared_ptr<platform::RulerMarker> rightIndentMarkerWithRulerView(platform::RulerView* ruler, float location);

}  // namespace ZVAppKit

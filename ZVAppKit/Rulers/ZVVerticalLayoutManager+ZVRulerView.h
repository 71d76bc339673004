#pragma once

// The ruler support of the vertical layout manager (text laid out in shapes): on the
// program's own rulers a paragraph shows its margins, first-line indent and tab stops
// as markers and no accessory view. On other rulers the platform's layout manager has
// neither to offer.

#include <Platform/Text/ParagraphStyle.h>

#include <memory>
#include <vector>

class QWidget;
class ZVVerticalLayoutManager;

namespace platform {
class RulerMarker;
class RulerView;
}

namespace ZVAppKit {

// What the ruler support reads of the text view being edited.
struct RulerTextView {
    double textContainerWidth = 0;
    platform::ParagraphStyle defaultParagraphStyle = platform::ParagraphStyle::defaultParagraphStyle();
};

QWidget* rulerAccessoryViewForTextView(const ZVVerticalLayoutManager& layoutManager, const RulerTextView& textView,
                                       const platform::ParagraphStyle& paragraphStyle, platform::RulerView* ruler,
                                       bool enabled);

// On a ZVRulerView, with o its origin offset: the left margin at the head indent, the
// right margin at the tail indent (from the container's right edge when not positive)
// and the first-line indent, each + o; then, unless the paragraph's tab stops are the
// text view's default ones, a removable marker per left, right, centre or decimal tab
// stop that lies at or before the right margin.
std::vector<std::shared_ptr<platform::RulerMarker>> rulerMarkersForTextView(
    const ZVVerticalLayoutManager& layoutManager, const RulerTextView& textView,
    const platform::ParagraphStyle& paragraphStyle, platform::RulerView* ruler);

}  // namespace ZVAppKit

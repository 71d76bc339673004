/*
 * Turns a paragraph's indents and tab stops into markers for a ZVRulerView. Every position has the
 * ruler's origin offset added before its marker is made, so text and ruler share one zero. Each
 * marker then carries a represented object that tells it apart: a tag string for the two margins
 * and the first-line indent, the tab's own value for a tab stop.
 */
#include <ZVAppKit/Rulers/ZVVerticalLayoutManager+ZVRulerView.h>

#include <ZVAppKit/Rulers/ZVRulerView+TextLayoutMarkerSupport.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>

#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <Platform/UI/Rulers/RulerMarker.h>

namespace ZVAppKit {

QWidget* rulerAccessoryViewForTextView(const ZVVerticalLayoutManager&, const RulerTextView&,
                                       const platform::ParagraphStyle&, platform::RulerView*, bool)
{
    // None on the program's rulers; the platform's layout manager has none either.
    return nullptr;
}

std::vector<std::shared_ptr<platform::RulerMarker>> rulerMarkersForTextView(
    const ZVVerticalLayoutManager&, const RulerTextView& textView, const platform::ParagraphStyle& style,
    platform::RulerView* ruler)
{
    std::vector<std::shared_ptr<platform::RulerMarker>> markers;
    // A null ruler also fails this cast, so the ruler can be dereferenced below.
    if (!dynamic_cast<ZVRulerView*>(ruler))
        return markers;
    const float o = float(ruler->originOffset());
    const float t = float(style.tailIndent);
    // A container 400 wide with o = 20 puts the margin at 390 for a tail indent of -30, and at 320
    // for one of 300.
    const float right = t > 0 ? t + o : float(textView.textContainerWidth + t) + o;

    auto tagged = [](std::shared_ptr<platform::RulerMarker> marker, const char* tag) {
        marker->setRepresentedObject(platform::Value(QString::fromLatin1(tag)));
        return marker;
    };
    markers.push_back(tagged(leftMarginMarkerWithRulerView(ruler, float(style.headIndent) + o), "NSHeadIndentRulerMarkerTag"));
    markers.push_back(tagged(rightMarginMarkerWithRulerView(ruler, right), "NSTailIndentRulerMarkerTag"));
    markers.push_back(tagged(firstIndentMarkerWithRulerView(ruler, float(style.firstLineHeadIndent) + o),
                             "NSFirstLineHeadIndentRulerMarkerTag"));
    // The lists are compared as a whole, so one changed stop brings markers for the unchanged ones
    // too.
    if (style.tabStops == textView.defaultParagraphStyle.tabStops)
        return markers;
    for (const platform::TextTab& tab : style.tabStops) {
        const float location = float(tab.location()) + o;
        // Written as a negation so that a location that is not a number is skipped as well; a stop
        // exactly on the margin stays.
        if (!(location <= right))
            continue;
        std::shared_ptr<platform::RulerMarker> marker;
        switch (tab.tabStopType()) {
        case platform::NSLeftTabStopType: marker = leftTabMarkerWithRulerView(ruler, location); break;
        case platform::NSRightTabStopType: marker = rightTabMarkerWithRulerView(ruler, location); break;
        case platform::NSCenterTabStopType: marker = centerTabMarkerWithRulerView(ruler, location); break;
        case platform::NSDecimalTabStopType: marker = decimalTabMarkerWithRulerView(ruler, location); break;
        default: break;
        }
        // A stop of some other type leaves the marker null and is passed over.
        if (!marker)
            continue;
        marker->setRepresentedObject(tab.toValue());
        marker->setRemovable(true);
        markers.push_back(std::move(marker));
    }
    return markers;
}

}  // namespace ZVAppKit

/*
 * Finds the offset of the first line by trial: store an offset, drop the container's layout, lay
 * the text out again and measure the height it uses. The typesetter reads the stored offset when
 * it places glyph 0. The offset is one field for the whole layout manager, so it belongs to the
 * container searched last.
 */
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <ZVGraphicsKit/Text/NSTextContainer+ZVAdditions.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVTypesetter.h>

#include <Platform/Text/TextContainer.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <cmath>
#include <set>

namespace {

QString describe(const platform::TextContainer* container)
{
    return container ? container->description() : QStringLiteral("(null)");
}

// The container's own hook before each layout pass.
void layoutWillStart(platform::TextContainer* container)
{
    if (auto* shaped = dynamic_cast<ZVShapeTextContainer*>(container))
        shaped->layoutWillStart();
}

}  // namespace

ZVVerticalLayoutManager::ZVVerticalLayoutManager()
{
    _needsVerticalRelayout = true;
    setTypesetter(std::make_shared<ZVTypesetter>());
    setBackgroundLayoutEnabled(false);
}

const platform::ClassInfo& ZVVerticalLayoutManager::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVVerticalLayoutManager, platform::LayoutManager>("ZVVerticalLayoutManager").build();
    return info;
}

void ZVVerticalLayoutManager::setJustification(int justification)
{
    if (justification == _justification)
        return;
    _justification = justification;
    _needsVerticalRelayout = true;
}

platform::Range ZVVerticalLayoutManager::glyphRangeForTextContainer(platform::TextContainer* container)
{
    ZV_TRACE(QStringLiteral("enter with container: %1").arg(describe(container)));
    // The search comes first, so that the platform answers for the layout at the final offset.
    _ensureLayoutForTextContainer(container);
    return LayoutManager::glyphRangeForTextContainer(container);
}

void ZVVerticalLayoutManager::verticalLayoutIfNeeded()
{
    if (!_needsVerticalRelayout)
        return;
    const auto containers = textContainers();
    for (const auto& container : containers)
        _ensureLayoutForTextContainer(container.get());
}

void ZVVerticalLayoutManager::_ensureLayoutForTextContainer(platform::TextContainer* container)
{
    ZV_TRACE(QStringLiteral("enter with container: %1").arg(describe(container)));
    if (!container)
        return;
    if (numberOfGlyphs() == 0) {
        ZV_DEBUG(QStringLiteral("bailing because there are no glyphs"));
        return;
    }
    // The platform lays out every glyph that goes into the container.
    auto layOutAll = [&] { ensureLayoutForTextContainer(container); };
    // Goes back to 0 before the layout is dropped; otherwise the first line would be placed at the
    // offset left by an earlier search.
    setYOffset(0);
    layoutWillStart(container);
    textContainerChangedGeometry(container);
    layOutAll();
    if (_justification == 0) {
        ZV_DEBUG(QStringLiteral("bailing because we're top justified"));
        return;
    }

    // For a container 200 high with its centre at 100 the bottom is 200; text 60 high then aims at
    // 140 for the bottom or 70 for the middle.
    const double centreY = ZVAdditions::zvContainerCenter(*container).y;
    const double bottomY = ZVAdditions::zvContainerSize(*container).height * 0.5 + centreY;
    platform::Size previous(0, 0);
    std::set<float> tried;
    setYOffset(0);
    auto lastGlyphFits = [&] { return textContainerForGlyphAtIndex(numberOfGlyphs() - 1) == container; };
    // In a shape, moving the text can change its line widths and so its height, which calls for a
    // new target. Four passes bound the search; an unchanged used size ends it sooner.
    for (int pass = 0; pass < 4; ++pass) {
        layoutWillStart(container);
        layOutAll();
        const platform::Rect used = usedRectForTextContainer(container);
        if (used.size.width == previous.width && used.size.height == previous.height)
            break;
        const double target = _justification == 2 ? bottomY - used.size.height : centreY - used.size.height * 0.5;
        float offset = float(std::round(target));
        // While the text does not fit, the offset comes up 2 points at a time.
        while (offset >= 1 && !lastGlyphFits()) {
            const float raised = offset - 2;
            if (raised == offset)   // too large a number to step: give up
                break;
            offset = raised;
            setYOffset(offset);
            layoutWillStart(container);
            textContainerChangedGeometry(container);
        }
        // Text taller than the container aims above 0, and the steps of 2 can go from 1 to -1;
        // both start at the top.
        if (offset < 0)
            offset = 0;
        // Also ends the search after the stepping above, which has already stored its offset.
        if (offset == yOffset())
            break;
        // A target seen before means the passes swing between offsets, so the middle is taken: at
        // 40 with 60 tried already, the next is 50.
        if (tried.count(std::trunc(offset)))
            offset = float(std::round((double(yOffset()) + offset) * 0.5));
        setYOffset(offset);
        tried.insert(std::trunc(offset));
        layoutWillStart(container);
        textContainerChangedGeometry(container);
        previous = used.size;
    }
    // The early returns above do not come here and leave the mark set.
    _needsVerticalRelayout = false;
}

#include <ZVAppKit/Windows/ZVWindowPlacement.h>

namespace ZVAppKit {

platform::Point windowOriginNextToRect(const platform::Rect& target, platform::Size windowSize,
                                       const platform::Rect& visibleFrame)
{
    const platform::Rect& t = target;
    const platform::Rect& s = visibleFrame;
    const double w = windowSize.width, h = windowSize.height;
    // Below.
    platform::Point p(t.origin.x + 2, t.origin.y + 2 - h);
    // Above, when below reaches out of the visible area and above does not.
    if (s.origin.y > p.y) {
        const platform::Point above(t.origin.x + 2, t.origin.y + t.size.height - 2);
        if (s.origin.y + s.size.height >= above.y + h)
            p = above;
    }
    // Across.
    if (s.origin.x > p.x)
        p.x += t.size.width;
    else if (p.x + w > s.origin.x + s.size.width)
        p.x += t.size.width + 2 - w;
    return p;
}

}  // namespace ZVAppKit

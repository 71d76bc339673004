#include <ZVAppKit/Windows/ZVWindowPlacement.h>

#include <algorithm>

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

platform::Rect windowFrameOnScreens(const platform::Rect& frame, const std::vector<platform::Rect>& visibleFrames)
{
    if (visibleFrames.empty())
        return frame;
    for (const platform::Rect& visible : visibleFrames)
        if (visible.intersects(frame))
            return frame;
    const platform::Rect& screen = visibleFrames.front();
    // Taller or wider than the screen: the top left corner stays on it (the title bar).
    platform::Rect moved = frame;
    moved.origin.x = std::max(screen.minX(), std::min(frame.minX(), screen.maxX() - frame.width()));
    moved.origin.y = std::min(screen.maxY() - frame.height(), std::max(frame.minY(), screen.minY()));
    return moved;
}

}  // namespace ZVAppKit

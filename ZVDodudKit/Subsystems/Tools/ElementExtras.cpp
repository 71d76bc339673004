/*
 * Filters a list down to the neighbours of a rect on one side, keeping the list order. An element
 * must first share some of q's span across the direction and then lie past its edge; the search
 * ends once the limit is filled. The debug lines trace the skips and the result.
 */
#include <ZVDodudKit/Subsystems/Tools/ElementExtras.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/GeometryText.h>

namespace {

// Null entries can reach a result, so they are written as "(null)" instead of being dereferenced.
QString describe(const Element::ElementList& elements)
{
    QStringList parts;
    for (const auto& element : elements)
        parts << (element ? element->description() : QStringLiteral("(null)"));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

Element::ElementList subsetNearRect(const Element::ElementList& elements, platform::Rect q, unsigned direction,
                                    unsigned limit)
{
    // Called at every drag step: the gate is asked once, and no text is built while closed.
    const char* function = __PRETTY_FUNCTION__;
    const bool logging = zvShouldLog(ZVLogLevelDebug, function);
    const auto log = [function](int line, const QString& message) { zvWriteLogLine(ZVLogLevelDebug, function, line, message); };
    if (logging)
        log(__LINE__, QStringLiteral("finding elements near: %1").arg(platform::NSStringFromRect(q)));
    Element::ElementList result;
    result.reserve(limit);
    for (const auto& element : elements) {
        const platform::Rect x = element ? element->extent() : platform::Rect();
        if (direction == ElementNeighbourAbove || direction == ElementNeighbourBelow) {
            // Above and below compare the x spans. With q from 100 to 200, an element ending at x
            // 100 stays in and one ending at 99 is skipped.
            if (!(x.maxX() >= q.minX() && q.maxX() >= x.minX())) {
                if (logging)
                    log(__LINE__, QStringLiteral("no vertical overlap skipping element: %1")
                                      .arg(element ? element->description() : QStringLiteral("(null)")));
                continue;
            }
        } else if (direction == ElementNeighbourLeft || direction == ElementNeighbourRight) {
            // Left and right make the same test on the y spans.
            if (!(x.maxY() >= q.minY() && q.maxY() >= x.minY())) {
                if (logging)
                    log(__LINE__, QStringLiteral("no horizontal overlap skipping element: %1")
                                      .arg(element ? element->description() : QStringLiteral("(null)")));
                continue;
            }
        }
        // Here touching is not enough: with q.minY() at 50, an element whose maxY is 50 is not
        // above, while one at 49 is. An element that overlaps q is on no side of it.
        bool onSide = false;
        switch (direction) {
        case ElementNeighbourAbove: onSide = q.minY() > x.maxY(); break;
        case ElementNeighbourBelow: onSide = x.minY() > q.maxY(); break;
        case ElementNeighbourLeft: onSide = q.minX() > x.maxX(); break;
        case ElementNeighbourRight: onSide = x.minX() > q.maxX(); break;
        default: break;
        }
        if (!onSide)
            continue;
        result.push_back(element);
        // Tested right after the push, so the rest of the list is neither examined nor logged once
        // the limit is met.
        if (result.size() == limit) {
            if (logging)
                log(__LINE__, QStringLiteral("limit reached - returning: %1").arg(describe(result)));
            return result;
        }
    }
    if (logging)
        log(__LINE__, QStringLiteral("returning: %1").arg(describe(result)));
    return result;
}

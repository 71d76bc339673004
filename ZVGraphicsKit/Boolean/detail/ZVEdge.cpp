/*
 * Makes the reverse of an edge as a modified copy, and formats an edge as text.
 */
#include <ZVGraphicsKit/Boolean/detail/ZVEdge.h>

#include <utility>

ZVEdge ZVEdge::reversedEdge() const
{
    ZVEdge edge = *this;
    std::swap(edge.from, edge.to);
    std::swap(edge.c1, edge.c2);
    std::swap(edge.firstVertex, edge.secondVertex);
    // Toggled rather than set, so reversing twice restores the edge.
    edge.reversed = !reversed;
    return edge;
}

QString ZVEdge::description() const
{
    static const char* const names[] = {"unknown", "inside ", "outside", "shared "};
    const char* name = type >= Unknown && type <= Shared ? names[type] : "????";
    return QString::asprintf("<ZVEdge %8p:%s {%g, %g} {%g, %g} R%d %d B%d>", static_cast<const void*>(this), name, from.x,
                             from.y, to.x, to.y, int(reversed), int(original), int(isBezier));
}

#pragma once

// A directed piece of one operand's outline between two vertices of the boolean
// operation's graph, with its label: inside or outside the other operand, or shared
// with it (running along the other outline, in the same or the opposite direction).

#include <Platform/Core/Geometry.h>

#include <QString>

#include <cstdint>

class ZVEdge {
public:
    enum Type : std::int32_t { Unknown = 0, Inside = 1, Outside = 2, Shared = 3 };

    platform::Point from, to;
    platform::Point c1, c2;            // control points of a curve piece
    std::int32_t firstVertex = -1;     // the vertices' graph nodes
    std::int32_t secondVertex = -1;
    Type type = Unknown;
    bool sameDirection = true;         // for a shared edge: whether the other outline runs the same way
    bool isBezier = false;
    bool original = true;              // a piece of the receiver (false: of the argument)
    bool reversed = false;             // traversed from `to` to `from`

    // The edge travelled the other way: ends, controls and vertices swapped.
    ZVEdge reversedEdge() const;
    QString description() const;
};

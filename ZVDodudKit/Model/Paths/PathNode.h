#pragma once

// One node of an editable outline: where the outline passes, the kind of node, and the
// two control points that shape the segments arriving at it (controlPoint1) and leaving
// it (controlPoint2). A control point the node's type does not use is kept and ignored,
// so turning a corner into a curve and back brings the old handles back.
//
// Nodes have identity: an editor holds the nodes of the path it edits and changes them
// in place; the path finds them by identity. Every effective change sets the dirty flag,
// which the path holding the node reads (and clears) to know that its outline is stale;
// assignments that change nothing leave it alone, so an editor that writes the same
// values again does not make the outline be rebuilt.
//
// Documents of older versions store editable nodes under the class name
// "MutablePathNode"; the kit reads them as PathNode (ZVDodudModelInitialize). There is one
// node class: a copy is always a new node.

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>
#include <memory>

class PathNode : public platform::Object {
public:
    // The node types; their names are the type descriptions.
    enum Type : std::int32_t {
        Corner = 0,         // no control point
        SemiCurveIn = 1,    // controlPoint1, on the segment arriving at the node
        SemiCurveOut = 2,   // controlPoint2, on the segment leaving the node
        FullCurve = 3,      // both
    };

    // The state a node is decoded into: a Corner at the origin.
    PathNode() = default;
    // initWithPoint: a Corner with both control points at the point, colinear.
    explicit PathNode(platform::Point point);
    // A copy takes type, location, control points and the colinear flag; it is not dirty.
    PathNode(const PathNode& other);

    static std::shared_ptr<PathNode> nodeWithPoint(platform::Point point);

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // Same type, colinear flag, location and control points, exactly; the dirty flag and
    // the identity do not count.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    // The same values and also the same dirty flag.
    bool isEqualToPathNode(const PathNode& other) const;
    // The inherited description, then type name, location and control points.
    QString description() const override;
    // "Corner", "SemiCurveIn", "SemiCurveOut", "FullCurve"; the number for any other type.
    QString _typeDescription() const;

    std::int32_t type() const { return _type; }
    platform::Point location() const { return _location; }
    bool colinear() const { return _colinear; }
    platform::Point controlPoint1() const { return _cp1; }
    platform::Point controlPoint2() const { return _cp2; }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    // Whether the type uses controlPoint1 (controlPoint2).
    bool usesControlPoint1() const { return _type == SemiCurveIn || _type == FullCurve; }
    bool usesControlPoint2() const { return _type == SemiCurveOut || _type == FullCurve; }

    // --- Plain setters: each assigns, and marks the node dirty only when the value
    // differs (points compared coordinate by coordinate, exactly).

    void setType(std::int32_t type);
    void setLocation(platform::Point location);
    void setColinear(bool colinear);
    void setControlPoint1(platform::Point point);
    void setControlPoint2(platform::Point point);

    // --- Editing

    // A new type; a node turned into a FullCurve becomes colinear (smooth).
    void changeType(std::int32_t type);
    // Becoming colinear mirrors controlPoint1 through the location into controlPoint2.
    void changeColinear(bool colinear);
    // Moves the node with its handles.
    void changeLocation(platform::Point location);
    // Moves controlPoint1. A colinear node keeps its handles on one line: with
    // `symmetric` controlPoint2 becomes the mirror image of controlPoint1, otherwise it
    // turns with it about the location and keeps its own distance.
    void changeControlPoint1(platform::Point point, bool keepingControlPoint2Symmetric);
    // The same with the roles of the control points exchanged.
    void changeControlPoint2(platform::Point point, bool keepingControlPoint1Symmetric);
    // Adds the vector to the location and to both control points.
    void offsetByDelta(platform::Point delta);
    // Maps the location and both control points.
    void applyTransform(const ZVAffineTransform& transform);

private:
    std::int32_t _type = Corner;
    platform::Point _location;
    bool _colinear = false;
    platform::Point _cp1;
    platform::Point _cp2;
    bool _dirty = false;
};

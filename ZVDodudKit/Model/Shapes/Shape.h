#pragma once

// A vector graphic on a page: one of ten outlines made from its frame (rectangle,
// rounded rectangle, oval, triangle, right triangle, arrow, double arrow, diamond, star,
// polygon) or a user path (type 99), drawn with the shape tool or inserted as a line.
// It is filled, stroked and shadowed through its style like any element; an open user
// path shows end points at its two ends.
//
// The parametric outlines take two parameters: the inset (the corner radius of a rounded
// rectangle in x, the head size of the arrows, the depth of a star's inner points in
// percent of the half width in x) and the count (star points, polygon sides). The inset
// is limited to half the smaller side when the outline is made, except for the star.
//
// A user shape's frame follows its path: transforms change the path and the centre and
// size become those of the path's bounds. The path is handed out as a const path and
// stored as a copy, as a panel's is; replacePath announces it as a change of "path".
// Making a shape editable turns its outline into a user path for good.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <cstdint>
#include <memory>

class Panel;
class Path;

class Shape : public Element {
public:
    enum ShapeType : std::int32_t {
        kShapeTypeRectangle = 0,
        kShapeTypeRoundedRectangle = 1,
        kShapeTypeOval = 2,
        kShapeTypeTriangle = 3,
        kShapeTypeRightTriangle = 4,
        kShapeTypeArrow = 5,
        kShapeTypeDoubleArrow = 6,
        kShapeTypeDiamond = 7,
        kShapeTypeStar = 8,
        kShapeTypePolygon = 9,
        kShapeTypeUser = 99,
    };

    // The state documents are decoded into.
    Shape() = default;
    // initWithSize:style: a rectangle.
    Shape(platform::Size size, std::shared_ptr<StyleDef> style) : Shape(size, std::move(style), kShapeTypeRectangle) {}
    // initWithSize:style:type: the type with its starting parameters (a rounded
    // rectangle's radius 10, the arrows' head (30, 30), a star's depth 50 with five
    // points, a pentagon).
    Shape(platform::Size size, std::shared_ptr<StyleDef> style, std::int32_t type);
    // Element's copy with the type, inset, count and a copy of the path.
    Shape(const Shape& other);
    ~Shape() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // Element's keys, then "type", "path" (only where there is one), "count", "inset".
    void encodeWithCoder(platform::Coder& coder) const override;
    // Each key as written (an absent one reads as zero or none), then updateGeometry.
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Shape address: <0x...> rc: 1 center: {x, y} size: {w, h} type: kShapeTypeStar"
    QString description() const override;

    // --- Parameters (announced, so undo tracking records them)

    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);
    std::int32_t count() const { return _count; }
    void setCount(std::int32_t count);
    platform::Point inset() const { return _inset; }
    void setInset(platform::Point inset);
    // The type's name ("kShapeTypeOval"); "UNKNOWN" for a number that is no type.
    QString _typeName() const;

    // --- The user path

    const std::shared_ptr<const Path>& path() const { return _path; }
    // Stores a copy (none for none); announces nothing.
    void setPath(const std::shared_ptr<const Path>& path);
    // setPath and updateGeometry, announced as a change of "path".
    void replacePath(const std::shared_ptr<const Path>& path);
    // A copy of the path smoothed (sharpened), handed to replacePath; nothing without one.
    void smoothPath();
    void sharpenPath();
    // The current outline, closed, becomes the user path and the type 99; a user shape
    // is left alone.
    void makeShapeEditable();
    bool hasUserShape() const override { return _type == kShapeTypeUser; }
    bool hasEditableShape() const override { return true; }
    // A user shape: centre and size become those of the path's bounds.
    void updateGeometry() override;

    // --- Panels

    // A parametric shape, or a user shape whose path is closed.
    bool convertableToPanel() const;
    // A new panel of the comic's panel class with the comic's "default" panel style, the
    // shape's frame and angle, and the shape's outline as its user path. It lies on no
    // page; the shape is not changed. Without a comic the panel has no style.
    std::shared_ptr<Panel> convertToPanel() const;

    // --- Outline, end points, hit testing

    // The outline of the type in the frame (the user path's outline for type 99), with
    // the miter limit kTFMiterLimit. Another type number makes a rectangle.
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override;
    // An open user path does not clip what lies inside it.
    bool shouldClipInterior() const override;
    // A path that is open.
    bool hasEndpoints() const override;
    // The end point shape at the path's first (last) node, pointing the way the path
    // leaves (reaches) it, scaled by the stroke width; none for type 0 or a path without
    // nodes.
    std::shared_ptr<ZVBezierPath> leftEndPointPathOfType(std::int32_t type) const override;
    std::shared_ptr<ZVBezierPath> rightEndPointPathOfType(std::int32_t type) const override;
    // An open user path: inside its outline when filled and curved, else near its stroke
    // (and inside its panel's outline when clipped). Everything else: Element's test.
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;

    // --- Transforms (a user shape changes its path; the frame follows)

    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true); }
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    // A user path without width (or height) keeps that side instead of scaling by an
    // infinite factor.
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;

    // --- Class operations

    // "composite", "fill", "texture", "stroke", "shadow".
    static QStringList requiredStyleFragments();
    // A green fill and a black stroke of width 1, both on.
    static void adjustDefaultValuesInStyle(StyleDef& style);
    // Element's and "inset".
    static const QStringList& geometryProperties();
    // Element's (with the geometry above), "type", "path", "count".
    static QStringList otherUndoableProperties();

private:
    // The end point of the type at the node, along the angle.
    std::shared_ptr<ZVBezierPath> endPointPath(std::int32_t type, platform::Point location, float angle) const;

    std::int32_t _type = kShapeTypeRectangle;
    std::int32_t _count = 0;
    platform::Point _inset;
    std::shared_ptr<const Path> _path;
};

#pragma once

// The frame of one comic panel on a page. Its outline comes from its style (one of nine
// frame shapes, "shape_type", sized to the frame with "shape_factor" as the radius of
// its corner feature and drawn turned by the angle) or from a user path that the reshape
// editor edits node by node; with a user path the panel's centre and size follow the
// path's bounds.
//
// A panel holds no sub-elements of its own. Elements of the same page whose panel link
// names it reference it; those that also ask to be clipped are its clipped elements
// (taken from the panel's owner, the page or the group holding the panel): they are drawn
// inside its clipping outline, and the page strokes the panel's border after the
// frontmost of them, so the border lies over the pictures. The geometry operations with
// the sub-element flag carry the referencing elements along (the editors pass it when
// the user moves a panel with its contents).
//
// A panel is also the cell of page layouts: asTemplate writes, and the template
// constructor reads, a property-list dictionary ("Irregular", "Path" or "Frame",
// "Style", "Angle"; older templates "Points" and "NumPoints").
//
// The user path is handed out as a const path and stored as a copy: an editor changes a
// copy of its own and hands it back with replacePath, which is announced as a change of
// "path" (the key undo tracking observes).

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class Path;
class Stylesheet;

class Panel : public Element {
public:
    using Element::Element;
    Panel() = default;
    // Element's copy and a copy of the source's user path.
    Panel(const Panel& other);
    // initWithTemplate:stylesheet: a new panel filled from a template dictionary; its style
    // is the stylesheet's "Panel" style of the template's "Style" name ("default" when
    // absent, and when the stylesheet has no style of that name).
    Panel(const platform::ValueMap& dictionary, const Stylesheet& stylesheet);
    ~Panel() override;
    // The two halves of the template constructor, for a panel of another panel class:
    // the style a template names, and the outline (or frame) and angle it gives.
    static std::shared_ptr<StyleDef> styleForTemplate(const platform::ValueMap& dictionary, const Stylesheet& stylesheet);
    void takeGeometryFromTemplate(const platform::ValueMap& dictionary);

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // Element's keys, then "path" when the panel has a user shape.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Panel address: <0x...> rc: 2 center: {x, y} size: {w, h} elements: 0"
    QString description() const override;

    // A new panel of the comic's panel class (Dodud::panelClass) of the style and size.
    static std::shared_ptr<Panel> panelWithStyle(const std::shared_ptr<StyleDef>& style, platform::Size size);
    // The panels among the elements, in order.
    static std::vector<std::shared_ptr<Panel>> findPanelsInElementArray(const ElementList& elements);
    // The localised name of a frame shape ("Square", "Oval", "Rounded", "Beveled", "Inset
    // Rounded", "Inset Square", "Skewed", "Twisted", "Scroll"); null for another number.
    static QString localizedNameForShapeType(std::int32_t type);
    // The template dictionary: "Irregular", then "Path" (the outline's text form) for a
    // user shape or "Frame" (the frame's rect text form), "Style" (the style's name) and
    // "Angle".
    platform::ValueMap asTemplate() const;

    // --- Class operations

    static QStringList requiredStyleFragments();
    // Black stroke of width 1, frame shape 0 with factor 10, white fill.
    static void adjustDefaultValuesInStyle(StyleDef& style);
    // Element's keys and "path".
    static QStringList otherUndoableProperties();

    // --- Clipping

    // The elements of the owner other than the panel that reference it and ask to be
    // clipped, in the owner's z-order.
    ElementList clippedElements() const;
    // Some clipped element is a picture.
    bool hasImage() const;
    // The page holds elements that reference the panel, clipped or not.
    bool hasSubElements() const override;
    // Only pictures.
    bool canAcceptElement(const Element& element) const override { return element.isImage(); }
    // In page coordinates: the scroll frame's clipping outline for frame shape 8 without a
    // user shape (turned by the angle), else the outline turned by the angle.
    std::shared_ptr<ZVBezierPath> clippingPath() const override;

    // --- Outline and user path

    // A new path: the user path's outline, or the frame shape made in the frame.
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override;
    const std::shared_ptr<const Path>& path() const { return _path; }
    // Stores a copy (none resets the shape to the style's); announces nothing.
    void setPath(const std::shared_ptr<const Path>& path);
    // setPath and updateGeometry, announced as a change of "path".
    void replacePath(const std::shared_ptr<const Path>& path);
    // The user path smoothed (sharpened) and handed to replacePath; without a user shape
    // the panel keeps its style's outline.
    void smoothPath();
    void sharpenPath();
    // Turns the current outline into the user path; nothing when there is one.
    void makeShapeEditable();
    // Back to the style's outline.
    void resetShape();
    bool hasUserShape() const override { return _path != nullptr; }
    bool hasEditableShape() const override { return true; }
    bool hasShape() const override { return true; }
    // With a user shape, centre and size become those of the path's bounds.
    void updateGeometry() override;

    // --- Geometry with the referencing elements

    std::vector<std::shared_ptr<Panel>> panels() const override;
    // A user path is transformed itself (and the frame follows it); the referencing
    // elements follow when `toSubElements` says so.
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    // The panel alone.
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, false); }
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    void rotateByDegrees(float degrees, bool withSubElements) override;
    using Element::rotateByDegrees;
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;
    // The referencing elements follow onto the page when `withSubElements` says so.
    void moveToPage(const std::shared_ptr<Page>& page, bool withSubElements) override;
    using Element::moveToPage;

    // --- Drawing

    // Shadow, extra outlines and fill; the border only while the panel clips nothing (the
    // page strokes it after the frontmost clipped element).
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    // For the sibling product's mask the outline is punched out (clear blend mode);
    // otherwise Element's fill.
    void fillPath(ZVBezierPath& path, const DodudDrawingContext& context) override;

protected:
    // The elements of the panel's page, other than the panel, whose panel link names it.
    ElementList referencingElements() const;

private:
    std::shared_ptr<const Path> _path;
};

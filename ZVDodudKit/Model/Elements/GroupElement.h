#pragma once

// Several elements of a page bound into one, so the user selects, moves, scales, turns
// and fades them together. The members are the group's sub-elements (index 0 backmost);
// each member's group link names the group while it is a member. A group has no style
// of its own: the page's grouping makes it with a zero size and no style, and its frame
// is recomputed from the members after every change, measured along the group's own
// (turned) axes; the group's angle is never changed by that.
//
// The group draws only its members. An opacity written on it ("composite_opacity", held
// as an override since there is no style) fades the members as one picture, so their
// overlaps do not show through each other. The border of a member panel is drawn again
// after the frontmost member it clips.

#include <ZVDodudKit/Model/Elements/Element.h>

class GroupElement : public Element {
public:
    using Element::Element;
    GroupElement() = default;
    // Element's copy; the stored aspect-ratio flag is not copied.
    GroupElement(const GroupElement& other) : Element(other) {}

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // Element's keys, then "maintainAspectRatio".
    void encodeWithCoder(platform::Coder& coder) const override;
    // Element's keys and the stored flag (no when absent); the members take the group's
    // page link when it has one.
    bool initWithCoder(platform::Coder& coder) override;

    // Always no: a group is scaled freely, whatever the document stored.
    bool maintainAspectRatio() const { return false; }

    // --- Members

    // Element's insertion, then the member's group link, then the geometry.
    void addElement(std::shared_ptr<Element> element, std::size_t index) override;
    using Element::addElement;
    // Element's removal, then the former member's group link cleared, then the geometry.
    // An element that is not a member is left alone.
    void deleteElement(const std::shared_ptr<Element>& element) override;
    // The bounding box of the members along the group's own axes becomes the frame; a
    // member clipped by a panel that is itself a member is skipped (what it shows lies
    // inside the panel). No members (or none counted): size (0, 0) at (0, 0).
    void updateGeometryFromSubcomponents() override;

    // --- Transforms (members always go along)

    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    // The transform is applied to each member in the group's own frame: its centre moves
    // by it there, and a member turned against the group gets it expressed in its own axes.
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true); }
    // A scale about the centre along the group's axes; a side without extent keeps its
    // scale (1) instead of growing infinite.
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;

    // --- Drawing

    // The union of the members' styled extents, from the null rect; not cached.
    platform::Rect styledExtent() const override;
    // The members in order (faded as one when the group's opacity is below 1), each member
    // panel's border again after the frontmost element it clips. No fill, stroke or
    // shadow of the group's own.
    void drawWithContext(const DodudDrawingContext& context) override;

private:
    // Stored in documents and written back; nothing else reads it.
    bool _maintainAspectRatio = false;
};

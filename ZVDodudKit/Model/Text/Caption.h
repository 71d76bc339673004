#pragma once

// A text box: a text element whose outline is one of nine frame shapes made from the
// style ("shape_type", with "shape_factor" as the radius) or a user-drawn outline held as
// a Path in page coordinates. The frame is drawn as a cached aspect (extra outlines, fill,
// stroke, shadow) and the text above it, anew each time.
//
// Once a user outline is set the caption's centre and size follow its bounds, and moving,
// resizing and transforming act on the outline.

#include <ZVDodudKit/Model/Text/TextElement.h>

#include <Platform/Text/AttributedString.h>

#include <QString>
#include <QStringList>

#include <memory>

class Path;

class Caption : public TextElement {
public:
    Caption();
    Caption(platform::Size size, std::shared_ptr<StyleDef> style);
    Caption(const Caption& other);
    ~Caption() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Caption address: <0x...> rc: 1 center: {x, y} size: {w, h} plain text: ..."
    QString description() const override;

    // --- Factories: a caption sized for its text. The text takes the style's font where
    // it has none.
    static std::shared_ptr<Caption> captionWithStyleAndAttributedText(std::shared_ptr<StyleDef> style,
                                                                      platform::AttributedString& text);
    static std::shared_ptr<Caption> captionWithStyleAndText(std::shared_ptr<StyleDef> style, const QString& text);
    // The size a new caption starts at, before it is fitted, for a text of that natural
    // one-line size: two lines high and at least 30 wide, halved in width (a line higher)
    // while wider than 20 lines.
    static platform::Size initialSizeForTextSize(platform::Size natural);

    // --- Class operations
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static QStringList otherUndoableProperties();

    // The frame shape of a "shape_type" in the rect; a rectangle (WARN) for an unknown one.
    static std::shared_ptr<ZVBezierPath> frameShape(std::int32_t type, const platform::Rect& rect, float radius);

    // --- Outline and geometry

    bool hasEditableShape() const override { return true; }
    bool hasUserShape() const override { return _path != nullptr; }
    bool hasShape() const override { return true; }
    const std::shared_ptr<const Path>& path() const { return _path; }
    // Stores a copy; announces nothing.
    void setPath(const std::shared_ptr<const Path>& path);
    // setPath and updateGeometry, announced as a change of "path". None: back to the
    // style's frame shape at the current centre and size.
    void replacePath(const std::shared_ptr<const Path>& path);
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override;
    // The scroll keeps its text off the rolls.
    std::shared_ptr<ZVBezierPath> textOutline() const override;
    // Only a caption clipped to a panel keeps its centre while it grows.
    bool shouldKeepCenteredWhenEditing() const override;
    void updateGeometry() override;
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    using Element::applyTransform;
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;

    // --- Outline editing
    void smoothPath();
    void sharpenPath();
    void makeShapeEditable();
    void resetShape();

    // --- Drawing
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    void drawUncachableAspectsWithContext(const DodudDrawingContext& context) override;

private:
    std::shared_ptr<const Path> _path;
};

#pragma once

// One text area of a balloon: a text element whose outline is one of the balloon outline
// kinds, fitted to the bubble's frame and turned with it, with the text laid out in a
// region inside that outline. The first bubble of a balloon is its primary bubble, the
// one the tails start from; every further bubble is joined to the one before it by a
// connecting tail.
//
// A bubble has no style of its own: it keeps overrides only for font, text and picture
// keys and passes every other style key, its panel, page, lock and clipping to its balloon.
//
// A bubble may show a picture instead of its text: its picture state (an ImageHelper whose
// element is the bubble) holds the reference, the flips and the photo adjustments, and the
// balloon draws the picture clipped to the bubble's outline, filling it, above the
// balloon's fill and stroke. The text of a bubble with a picture is not drawn.

#include <ZVDodudKit/Model/Text/TextElement.h>

#include <memory>

class Balloon;
class ImageHandle;
class ImageHelper;
class PathNode;
class ZVImage;

class Bubble : public TextElement {
public:
    Bubble();
    // initWithSize:type:balloon: the caller inserts the bubble into the balloon.
    Bubble(platform::Size size, std::int32_t type, const std::shared_ptr<Balloon>& balloon);
    // Type, variety, the picture reference with the adjustments, blur and flips are copied
    // into a picture state of the copy's own.
    Bubble(const Bubble& other);
    ~Bubble() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    // After TextElement's keys: "imageInfo" (the picture state), "master", "type",
    // "variety", "curvature" (when there is one), "isTailEdited".
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    QString description() const override;

    static QString classStyleType() { return QStringLiteral("Balloon"); }
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static QStringList otherUndoableProperties();

    std::shared_ptr<Balloon> balloon() const { return _balloon.lock(); }
    void setBalloon(const std::shared_ptr<Balloon>& balloon) { _balloon = balloon; }
    bool isPrimary() const;

    // --- Type and variety
    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);
    float variety() const { return _variety; }
    void setVariety(float variety);
    // On the primary bubble the whole balloon changes, on another only this bubble.
    void setBalloonType(std::int32_t type);
    // The type and its default variety; a primary bubble's tails follow the thought flag.
    void changeType(std::int32_t type);

    // --- Outline and text region
    std::shared_ptr<ZVBezierPath> outlinePath() const override;
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override { return outlinePath(); }
    std::shared_ptr<ZVBezierPath> rotatedOutlinePath() const;
    // The outline of the type in page space; none (ERROR) for an unknown type.
    std::shared_ptr<ZVBezierPath> internalOutlinePath(bool rotated, std::int32_t type) const;
    // A generator outline fitted to the bubble's frame: scaled as if the generator box
    // were `margin` larger on each side, centred on the frame, turned when asked.
    std::shared_ptr<ZVBezierPath> transformPath(const ZVBezierPath* path, float margin, bool rotate) const;
    std::shared_ptr<ZVBezierPath> textOutline() const override;
    // The turned outline of the type, clockwise, with the primary bubble's tails (or this
    // bubble's connecting tail) added; the balloon builds its outline from these. For the
    // balloon's bounds only, the tails come as Tail::outlinePathForBounds gives them.
    std::shared_ptr<ZVBezierPath> pathAsType(std::int32_t type, std::int32_t tailType, bool merge,
                                             bool forBounds = false) const;
    bool extensionContainsPoint(platform::Point point) const;
    // The generator outline of a kind in the 100 by 100 box about the origin; shared for
    // the kinds that keep theirs: do not change it.
    static std::shared_ptr<ZVBezierPath> generatorPathForType(std::int32_t type, float variety);

    // --- Connecting tail: from this bubble's centre to the centre of the bubble before
    // it, bent through the curvature node (pieces centre -> control point 1 -> node and
    // node -> control point 2 -> far centre). Automatic until the user shapes it.
    std::shared_ptr<const PathNode> curvature() const { return _curvature; }
    void setCurvature(const std::shared_ptr<const PathNode>& node);
    bool isTailEdited() const { return _isTailEdited; }
    void setTailIsEdited(bool edited);
    bool isTailAutocurving() const { return !_isTailEdited; }
    bool autocurve() const { return !_isTailEdited; }
    void changeAutocurve(bool autocurve);
    // On the primary bubble every tail and connecting tail of the balloon.
    void setAutocurve(bool autocurve);
    // The automatic node; nothing for the primary bubble or an edited connecting tail.
    void resetControlPoints();
    // Whether the outlines of this bubble and the one before it cross (no connector then).
    bool _intersectsWithPreceedingBubble() const;
    // Adds this bubble's connecting tail to the far point to the path, which holds the
    // bubble's own clockwise outline: merged into it, or appended as separate pieces.
    void addConnectingTailAtPoint(platform::Point farPoint, ZVBezierPath& path, std::int32_t type,
                                  std::int32_t tailType, bool merge) const;
    void addStraightConnectingTailAtPoint(platform::Point farPoint, ZVBezierPath& path, bool merge) const;
    void addCurvedConnectingTailAtPoint(platform::Point farPoint, ZVBezierPath& path, bool merge) const;
    void addJaggedConnectingTailAtPoint(platform::Point farPoint, ZVBezierPath& path, bool merge) const;
    void addThoughtConnectingTailAtPoint(platform::Point farPoint, ZVBezierPath& path, bool merge) const;

    // --- Fitting keeps the balloon's geometry current.
    bool resizeToFitLayout() override;
    bool shouldKeepCenteredWhenEditing() const override;

    // --- Geometry
    void moveToPoint(platform::Point point, bool withSubElements, bool updateBalloon);
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;
    // Element's turn, inside the balloon's extent transaction and followed by its geometry
    // update when asked.
    void rotateByDegrees(float degrees, bool withSubElements, bool updateBalloon);
    // Always with the sub-elements and the balloon's update, whatever the flag says.
    void rotateByDegrees(float degrees, bool) override { rotateByDegrees(degrees, true, true); }
    using Element::rotateByDegrees;
    void applyTransform(const ZVAffineTransform& transform, bool withSubElements, bool updateBalloon);
    void applyTransform(const ZVAffineTransform& transform, bool withSubElements) override
    {
        applyTransform(transform, withSubElements, true);
    }
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true, true); }

    // --- The picture (the picture state's)
    const std::shared_ptr<ImageHelper>& imageHelper() const { return _imageHelper; }
    // Takes the picture state and makes the bubble its element (a null one is refused:
    // a bubble always has one).
    void setImageHelper(const std::shared_ptr<ImageHelper>& helper);
    std::shared_ptr<ImageHandle> imageHandle() const;
    // Announces "isImage" around the change of "imageHandle".
    void setImageHandle(const std::shared_ptr<ImageHandle>& handle);
    // The picture as drawn (filtered when the style or an adjustment asks for it).
    std::shared_ptr<ZVImage> image() const;
    QString fileInfo() const;
    // Whether the bubble shows a picture.
    bool isImage() const override;
    bool canBeFlipped() const override { return isImage(); }
    bool isUsingImage(const ImageHandle& handle) const override;
    std::vector<std::shared_ptr<ImageHandle>> imageHandles() const override;
    void reconnectImagesFromDodud(Dodud& dodud) override;
    void dodudWillClose() override;
    void purge() override;
    // The picture filling the bubble's outline (cropped by it), turned with the bubble
    // and flipped as set; nothing without a picture. The balloon calls it.
    void drawImageWithContext(const DodudDrawingContext& context);

    // Flips and adjustments; a setter given the current value announces nothing.
    bool flippedVerticalAxis() const;
    void setFlippedVerticalAxis(bool flipped);
    bool flippedHorizontalAxis() const;
    void setFlippedHorizontalAxis(bool flipped);
    float blur() const;
    void setBlur(float blur);
    float brightness() const;
    void setBrightness(float value);
    float saturation() const;
    void setSaturation(float value);
    float contrast() const;
    void setContrast(float value);
    float exposure() const;
    void setExposure(float value);
    float sharpness() const;
    void setSharpness(float value);
    // The five adjustments back to neutral; blur stays.
    void reset();

    // --- Asked of the balloon
    bool isMainElement() const override { return false; }
    std::shared_ptr<Element> mainElement() const override;
    std::shared_ptr<Page> page() const override;
    std::shared_ptr<Panel> panel() const override;
    void setPanel(const std::shared_ptr<Panel>& panel) override;
    bool locked() const override;
    void setLocked(bool locked) override;
    bool shouldClip() const override;
    void setShouldClip(bool shouldClip) override;

    // Font, text and picture keys are the bubble's own; everything else is the balloon's.
    platform::Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    // Drops the bubble's own override without announcing it.
    void removeOverrideForKey(const QString& key);
    // A primary bubble's font is also the balloon's.
    void _setValueForFontKey(const platform::Value& value, QStringView key) override;
    void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                 const platform::Value& newValue) override;

    bool hasBubbleVariety() const override { return true; }
    bool hasBubble() const override { return true; }
    bool hasTail() const override { return true; }
    bool hasFileInfo() const override { return true; }

    static bool isOwnStyleKey(QStringView key);

private:
    std::int32_t _type = 0;
    float _variety = 0;
    std::weak_ptr<Balloon> _balloon;
    // The node the connecting tail bends through, or the automatic one when none is kept.
    std::shared_ptr<const PathNode> connectingNode() const;
    std::shared_ptr<PathNode> automaticNode() const;
    std::shared_ptr<const PathNode> _curvature;
    bool _isTailEdited = false;
    // Sets one adjustment inside the announcement of its key, when it changes.
    void setAdjustment(QStringView key, float value, float (ImageHelper::*get)() const, void (ImageHelper::*set)(float));
    std::shared_ptr<ImageHelper> _imageHelper;
};

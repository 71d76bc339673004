#pragma once

// One text area of a balloon: a text element whose outline is one of the balloon outline
// kinds, fitted to the bubble's frame and turned with it, with the text laid out in a
// region inside that outline. The first bubble of a balloon is its primary bubble, the
// one the tails start from; every further bubble is joined to the one before it by a
// connecting tail.
//
// A bubble has no style of its own: it keeps overrides only for font, text and picture
// keys and passes every other style key, its panel, page, lock and clipping to its balloon.

#include <ZVDodudKit/Model/Text/TextElement.h>

#include <memory>

class Balloon;
class PathNode;

class Bubble : public TextElement {
public:
    Bubble();
    // initWithSize:type:balloon: the caller inserts the bubble into the balloon.
    Bubble(platform::Size size, std::int32_t type, const std::shared_ptr<Balloon>& balloon);
    // Type, variety, the picture adjustments, blur and flips are copied.
    Bubble(const Bubble& other);
    ~Bubble() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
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
    // bubble's connecting tail) added; the balloon builds its outline from these.
    std::shared_ptr<ZVBezierPath> pathAsType(std::int32_t type, std::int32_t tailType, bool merge) const;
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
    void applyTransform(const ZVAffineTransform& transform, bool withSubElements, bool updateBalloon);
    void applyTransform(const ZVAffineTransform& transform, bool withSubElements) override
    {
        applyTransform(transform, withSubElements, true);
    }
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true, true); }

    // --- Picture adjustments (the picture itself is not kept yet)
    bool flippedVerticalAxis() const { return _flippedVerticalAxis; }
    void setFlippedVerticalAxis(bool flipped);
    bool flippedHorizontalAxis() const { return _flippedHorizontalAxis; }
    void setFlippedHorizontalAxis(bool flipped);
    float blur() const { return _blur; }
    void setBlur(float blur);
    float brightness() const { return _brightness; }
    void setBrightness(float value);
    float saturation() const { return _saturation; }
    void setSaturation(float value);
    float contrast() const { return _contrast; }
    void setContrast(float value);
    float exposure() const { return _exposure; }
    void setExposure(float value);
    float sharpness() const { return _sharpness; }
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
    bool _flippedVerticalAxis = false;
    bool _flippedHorizontalAxis = false;
    float _blur = 0;
    float _brightness = 0;
    float _saturation = 1;
    float _contrast = 1;
    float _exposure = 0;
    float _sharpness = 0;
};

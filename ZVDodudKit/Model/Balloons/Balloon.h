#pragma once

// A word balloon: a container of one or more bubbles (text areas with an outline) and any
// number of tails pointing from the first bubble, the primary one, at a speaker. The
// balloon owns the style, clipping, lock, panel and page of all its parts; bubbles and
// tails ask it. It draws every bubble, the tails and the connecting tails between bubbles
// as one merged outline, filled and stroked once, with the bubbles' text above.
//
// Merging outlines is costly, so the merged outline is kept and reused by drawing and hit
// testing until the balloon, one of its parts or its style changes.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Text/AttributedString.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Bubble;
class Tail;

// Outline kinds of balloons and bubbles.
enum BalloonType : std::int32_t {
    kBalloonTypeSpeech = 0,
    kBalloonTypeThought = 1,
    kBalloonTypeExclaim = 2,
    kBalloonTypeExclaim2 = 3,
    kBalloonTypeWhisper = 4,
    kBalloonTypeRough = 5,
    kBalloonTypeRough2 = 6,
    kBalloonTypeRoundedSquare = 7,
    kBalloonTypeSquare = 8,
    kBalloonTypeBuzz = 9,
    kBalloonTypeSpace = 10,
    kBalloonTypeTV = 11,
    kBalloonTypeContinuation = 13,
};

// The shapes of tails and connecting tails ("balloon_tailType").
enum TailType : std::int32_t { kTailTypeCurved = 0, kTailTypeStraight = 1, kTailTypeJagged = 2 };

class Balloon : public Element {
public:
    Balloon();
    // initWithType:style: no parts yet; the type's default variety.
    Balloon(std::int32_t type, std::shared_ptr<StyleDef> style);
    Balloon(const Balloon& other);
    ~Balloon() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // Copies of every part; the copy's type and variety are the balloon's.
    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    // A stored balloon without bubbles is left out of the document (false, WARN).
    bool initWithCoder(platform::Coder& coder) override;
    QString description() const override;

    // --- Factory: one bubble fitted to the text and one tail at its lower left.
    static std::shared_ptr<Balloon> balloonWithTypeStyleAndAttributedText(std::int32_t type, std::shared_ptr<StyleDef> style,
                                                                          const platform::AttributedString& text);
    static std::shared_ptr<Balloon> balloonWithTypeStyleAndText(std::int32_t type, std::shared_ptr<StyleDef> style,
                                                                const QString& text);

    // --- The type table
    static float defaultVarietyForType(std::int32_t type);
    static QString nameForBubbleType(std::int32_t type);
    static QString localizedNameForBubbleType(std::int32_t type);
    // The width the factory gives the first bubble (its height is always 50).
    static double factoryWidthForType(std::int32_t type);

    // --- Class operations
    static QStringList requiredStyleFragments();
    static void adjustDefaultValuesInStyle(StyleDef& style);
    static QStringList otherUndoableProperties();

    // --- Structure
    std::vector<std::shared_ptr<Bubble>> bubbles() const;
    std::vector<std::shared_ptr<Tail>> tails() const;
    // The first bubble; none (WARN) when the balloon has no bubble.
    std::shared_ptr<Bubble> primaryBubble() const;
    std::shared_ptr<Bubble> bubblePreceding(const Bubble& bubble) const;
    bool isPrimaryBubble(const Bubble& bubble) const;
    // The far end of the bubble's connecting tail: the centre of the bubble before it
    // (the zero point for the primary bubble).
    platform::Point tailOriginForBubble(const Bubble& bubble) const;
    platform::Point bestLocationForNewBubble(const Bubble& bubble) const;
    // Bubbles and tails inserted here take the balloon as theirs, and its style.
    void addElement(std::shared_ptr<Element> element, std::size_t index) override;
    using Element::addElement;
    // Removing the primary bubble moves the tails to the next one.
    void deleteElement(const std::shared_ptr<Element>& element) override;

    // --- Type and variety
    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);
    void changeType(std::int32_t type);
    float variety() const { return _variety; }
    void setVariety(float variety);
    void changeVariety(float variety);

    // --- Tails
    std::int32_t tailType() const;
    void setTailType(std::int32_t type);
    // A sixth of the primary bubble's smaller side, capped by "balloon_tailWidth" unless 0.
    float tailWidth() const;
    // "autocurve": the common value over the tails and bubbles (they answer whether they
    // are automatic), none when two differ or there are no parts.
    std::optional<bool> autocurve() const;
    // Every tail and then every bubble takes the value (changeAutocurve).
    void setAutocurve(bool autocurve);
    // Every tail starts at the primary bubble's centre again; then updateBubbles.
    void updateTails();
    void updateBubbles();

    // --- Geometry and outlines
    std::shared_ptr<ZVBezierPath> mainBubbleAndTailOutlineMerged(bool merge) const;
    std::shared_ptr<ZVBezierPath> otherBubblesAndTailsOutlinesMerged(bool merge) const;
    std::shared_ptr<ZVBezierPath> rotatedOutlinePathSimple(bool simple) const;
    // The whole outline, in the balloon's unrotated frame (what hit testing reads).
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool simple) const override;
    // The element's stroked extent, kept while the balloon, its parts and its style stay
    // the same (a purge keeps it too: it is a rectangle). Building the parts' outlines
    // for it was most of a page's culling and of every shadow's clip.
    platform::Rect strokedExtent() const override;
    // The merged outline as drawn (turned by the balloon's angle), kept until something
    // changes; shared, do not change it.
    std::shared_ptr<ZVBezierPath> mergedOutline() const;
    // How many merged outlines were built in this process (for measurements).
    static std::uint64_t mergeCount() { return _mergeCount.load(); }
    void updateCenterFromSubcomponents();
    void updateGeometryFromSubcomponents() override;
    // outlinePathSimple(true) for the two updates above, which read only its bounds:
    // the tails as Tail::outlinePathForBounds gives them.
    std::shared_ptr<ZVBezierPath> outlinePathForBounds() const;
    // A reader that moves a balloon's parts in several steps and sets its geometry from
    // them once at the end defers the updates in between: each merges every part's
    // outline, the costly step of reading. Until resumed, the two updates above only note
    // what was asked for; resuming runs the widest of them once (nothing when none was
    // asked). Not copied with the balloon.
    void deferGeometryUpdates();
    void resumeGeometryUpdates();
    // Hit testing on the kept merged outline, so it agrees with what is drawn.
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;
    // Lets go of the merged outline (and the hit-test data it keeps), then the parts'.
    void purge() override;
    std::shared_ptr<Bubble> bubbleUnderPoint(platform::Point point) const;
    std::shared_ptr<Tail> tailUnderPoint(platform::Point point) const;

    // --- Moving and transforming: the parts move, the balloon follows them.
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    void rotateByDegrees(float degrees, bool withSubElements) override;
    using Element::rotateByDegrees;
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using Element::resizeToSize;
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true); }

    // --- Text and style forwarding
    void relayoutText() override;
    void setValueForFontAspect(const platform::Value& value, ZVFontAspect aspect) override;
    void makeFontBigger() override;
    void makeFontSmaller() override;
    bool textAlignmentValid() const override { return true; }
    bool fontColorValid() const override { return true; }
    bool fontFamilyValid() const override { return true; }
    bool fontStyleValid() const override { return true; }
    bool fontSizeValid() const override { return true; }
    int textAlignment() const override;
    void setTextAlignment(int alignment);
    float lineSpacing() const { return floatValueOfBubblesForKey(u"lineSpacing"); }
    float paragraphSpacing() const { return floatValueOfBubblesForKey(u"paragraphSpacing"); }
    float paragraphSpacingBefore() const { return floatValueOfBubblesForKey(u"paragraphSpacingBefore"); }
    float kerning() const { return floatValueOfBubblesForKey(u"kerning"); }
    void setBubblesValueForKey(const platform::Value& value, QStringView key);

    platform::Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    void updateOverrideForKey(const QString& key) override;
    void applyNewStyle(const std::shared_ptr<StyleDef>& style) override;
    void adaptToStyle(const std::shared_ptr<StyleDef>& style) override;
    void setStyleDef(const std::shared_ptr<StyleDef>& style) override;
    void _notifyStyleWillChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to) override;
    void _notifyStyleDidChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to) override;
    void _setValueForFontKey(const platform::Value& value, QStringView key) override;
    void _setValueForTextKey(const platform::Value& value, QStringView key) override;
    void fontStyleWillChangeForKey(const QString& key) override;
    void fontStyleChangedForKey(const QString& key) override;
    void textStyleWillChangeForKey(const QString& key) override;
    void textStyleChangedForKey(const QString& key) override;
    void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                 const platform::Value& newValue) override;

    // --- Drawing
    // The dashed stroke for whispers.
    std::int32_t strokeTypeInContext(const DodudDrawingContext& context) const override;
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;
    void drawUncachableAspectsWithContext(const DodudDrawingContext& context) override;

    bool hasBubble() const override { return true; }
    bool hasTail() const override { return true; }

private:
    std::int32_t _type = 0;
    float _variety = 0;

    struct MergedOutlineCache {
        std::mutex lock;
        std::vector<std::uint64_t> key;
        std::shared_ptr<ZVBezierPath> outline;
    };
    std::unique_ptr<MergedOutlineCache> _mergedCache = std::make_unique<MergedOutlineCache>();
    struct StrokedExtentCache {
        std::mutex lock;
        std::vector<std::uint64_t> key;
        std::optional<platform::Rect> extent;
    };
    std::unique_ptr<StrokedExtentCache> _strokedExtentCache = std::make_unique<StrokedExtentCache>();
    static inline std::atomic<std::uint64_t> _mergeCount{0};

    // What updates were asked for while they were deferred.
    enum class DeferredGeometry : std::uint8_t { NotDeferring, Nothing, Center, CenterAndSize };
    DeferredGeometry _deferredGeometry = DeferredGeometry::NotDeferring;

    // What the merged outline depends on: the revisions of the balloon, its parts and
    // its style, and which parts there are.
    std::vector<std::uint64_t> mergedOutlineKey() const;
    float floatValueOfBubblesForKey(QStringView key) const;
    void adoptPart(Element& element);
};

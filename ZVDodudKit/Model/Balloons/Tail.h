#pragma once

// The pointer of a balloon from its primary bubble towards a speaker: from a start point
// (the primary bubble's centre) to the tip, bent through one curvature node. Its centre
// line is the pair of quadratics start -> control point 1 -> node and node -> control
// point 2 -> tip. It is drawn curved, straight or jagged after the balloon's tail type, or
// as a chain of growing circles for thought balloons. It is part of the balloon's single
// outline, has no style of its own and asks its balloon for its panel, page, lock and
// clipping.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Balloon;
class PathNode;

class Tail : public Element {
public:
    Tail();
    // initWithEndPoint:balloon: the start point and the bend are set by the caller.
    Tail(platform::Point endPoint, const std::shared_ptr<Balloon>& balloon);
    Tail(const Tail& other);

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    static QString classStyleType() { return QStringLiteral("Balloon"); }
    static QStringList otherUndoableProperties();

    std::shared_ptr<Balloon> balloon() const { return _balloon.lock(); }
    void setBalloon(const std::shared_ptr<Balloon>& balloon) { _balloon = balloon; }

    platform::Point startPoint() const { return _startPoint; }
    void setStartPoint(platform::Point point);
    platform::Point endPoint() const { return _endPoint; }
    void setEndPoint(platform::Point point);
    // A new tail for the balloon, not yet inserted: its tip is turned about the primary
    // bubble until it keeps clear of the other tails' tips.
    static std::shared_ptr<Tail> tailForBalloon(const std::shared_ptr<Balloon>& balloon);

    // The node the centre line bends through (a full curve); stored as a copy.
    std::shared_ptr<const PathNode> curvature() const { return _curvature; }
    void setCurvature(const std::shared_ptr<const PathNode>& node);
    bool isThoughtTail() const { return _isThoughtTail; }
    void setIsThoughtTail(bool thought);
    // An edited tail keeps the bend the user gave it; an automatic one ("autocurve")
    // is bent again whenever its ends move.
    bool isEdited() const { return _isEdited; }
    void setIsEdited(bool edited);
    bool isAutocurving() const { return !_isEdited; }
    bool autocurve() const { return !_isEdited; }
    void changeAutocurve(bool autocurve);
    void setAutocurve(bool autocurve) { changeAutocurve(autocurve); }
    // The tip follows a drag; an automatic tail is bent again.
    void moveEndPoint(platform::Point point);
    // The automatic bend from start and end.
    void resetControlPoints();
    // The balloon's "balloon_tailType"; setting it stores it on the balloon without
    // bending the tails again.
    std::int32_t tailType() const;
    void setTailType(std::int32_t type);
    QString _typeName() const;
    static QString localizedNameForTailType(std::int32_t type);
    QString description() const override;

    // --- Outline builders: each appends the tail's shape to the path.
    void addNormalTailToPath(ZVBezierPath& path, bool straightTail) const;
    void addJaggedTailToPath(ZVBezierPath& path) const;
    void addThoughtTailToPath(ZVBezierPath& path, bool straightTail) const;
    // How far the bend point is pushed off the straight line from a to b: h for a
    // 45-degree tail, less for steeper or flatter ones, 0 for horizontal and vertical ones
    // (worked out in the balloon's unturned frame).
    static float adjustTailCurvature(platform::Point a, platform::Point b, float h, const Balloon* balloon);

    // --- Geometry: the centre is the start point, the frame the outline's bounds.
    platform::Point center() const override { return _startPoint; }
    platform::Rect frame() const override;
    std::shared_ptr<ZVBezierPath> outlinePath() const override;
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override { return outlinePath(); }
    // An outline with the bounds of outlinePath(), for the balloon's geometry: a thought
    // tail's circles unmerged while none of them meet (the merge is the costly step of
    // reading a comic; the outline itself is made when first drawn).
    std::shared_ptr<ZVBezierPath> outlinePathForBounds() const;
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;
    // Lets go of the kept outline (built again when next asked for).
    void purge() override;
    void moveToPoint(platform::Point point, bool withSubElements, bool updateBalloon);
    void moveToPoint(platform::Point point, bool withSubElements) override { moveToPoint(point, withSubElements, true); }
    using Element::moveToPoint;
    // A turn about the balloon's centre by the angle; tails keep angle 0.
    void rotateByDegrees(float degrees, bool withSubElements, bool updateBalloon);
    void rotateByDegrees(float degrees, bool withSubElements) override { rotateByDegrees(degrees, withSubElements, true); }
    using Element::rotateByDegrees;
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements, bool updateBalloon);
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override
    {
        applyTransform(transform, toSubElements, true);
    }
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true, true); }
    void keyPathChangedFromValue(const QString& keyPath, const platform::Value& oldValue,
                                 const platform::Value& newValue) override;
    bool canBeRotated() const override { return false; }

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
    platform::Value valueForUndefinedKey(QStringView key) const override;
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    bool hasTail() const override { return true; }

private:
    // What the outline is made from; the outline is kept until one of them changes (a
    // save asks every tail for its frame, and building a warped or thought outline costs).
    struct OutlineInputs {
        platform::Point start, end;
        bool hasNode = false;
        platform::Point node, control1, control2;
        bool thought = false;
        std::int32_t type = 0;
        double width = 0;
        bool operator==(const OutlineInputs&) const = default;
    };
    OutlineInputs outlineInputs() const;
    std::shared_ptr<ZVBezierPath> buildOutlinePath() const;
    // The thought tail's clockwise circles, from the tip; false when there are none.
    bool thoughtTailCircles(bool straightTail, std::vector<std::shared_ptr<ZVBezierPath>>& circles) const;
    // The kept outline (shared: do not change it).
    std::shared_ptr<const ZVBezierPath> keptOutlinePath() const;

    std::weak_ptr<Balloon> _balloon;
    platform::Point _endPoint;
    platform::Point _startPoint;
    std::shared_ptr<const PathNode> _curvature;
    bool _isEdited = false;
    bool _isThoughtTail = false;
    mutable std::mutex _outlineLock;   // page copies are drawn on worker threads
    mutable std::optional<OutlineInputs> _outlineInputs;
    mutable std::shared_ptr<const ZVBezierPath> _outline;
};

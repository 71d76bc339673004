#pragma once

// The pointer of a balloon from its primary bubble towards a speaker: from a start point
// (the primary bubble's centre) to the tip, bent through one point. It is part of the
// balloon's single outline, has no style of its own and asks its balloon for its panel,
// page, lock and clipping.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <memory>

class Balloon;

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
    // The point the centre line bends through.
    platform::Point bendPoint() const { return _bendPoint; }
    void setBendPoint(platform::Point point);
    bool isThoughtTail() const { return _isThoughtTail; }
    void setIsThoughtTail(bool thought);
    bool isEdited() const { return _isEdited; }
    void setIsEdited(bool edited);
    // The bend back on the straight line from start to tip.
    void resetControlPoints();
    // The balloon's "balloon_tailType"; setting it stores it on the balloon.
    std::int32_t tailType() const;
    void setTailType(std::int32_t type);

    // --- Geometry: the centre is the start point, the frame the outline's bounds.
    platform::Point center() const override { return _startPoint; }
    platform::Rect frame() const override;
    std::shared_ptr<ZVBezierPath> outlinePath() const override;
    std::shared_ptr<ZVBezierPath> outlinePathSimple(bool) const override { return outlinePath(); }
    bool containsPoint(platform::Point point, bool withinClipPath) const override;
    using Element::containsPoint;
    void moveToPoint(platform::Point point, bool withSubElements) override;
    using Element::moveToPoint;
    void rotateByDegrees(float, bool) override {}
    using Element::rotateByDegrees;
    void applyTransform(const ZVAffineTransform& transform, bool toSubElements) override;
    void applyTransform(const ZVAffineTransform& transform) override { applyTransform(transform, true); }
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
    std::weak_ptr<Balloon> _balloon;
    platform::Point _endPoint;
    platform::Point _startPoint;
    platform::Point _bendPoint;
    bool _isEdited = false;
    bool _isThoughtTail = false;
};

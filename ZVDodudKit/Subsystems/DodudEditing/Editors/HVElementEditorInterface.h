#pragma once

// The platform-neutral platform interface of an element editor: identity conversions,
// no page under any point, no text editing, redisplay and drawing brackets on the
// current drawing context. The Qt subclass gives the real answers.
//
// It also holds the process-wide affordance-class registry: one slot per kind of handle
// set, shared by this class and every subclass, each read by the editors' generators
// (HVElementEditor::resizeAffordance ...). Every slot is empty when the program starts;
// the Qt interface's registration fills them. Tests empty them with
// resetAffordanceClasses so that no case leaks into the next.
//
// It refers to its editor weakly (key "operator"); whoever creates it registers it with
// ZVReferrerCenter as the editor's referrer under that key. Two-step creation:
// make_shared, then initWithOperator.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorInterface.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <cstdint>
#include <memory>
#include <mutex>

class Element;
class HVElementEditor;
class HVOperator;
class Lettering;
class TextElement;

class HVElementEditorInterface : public platform::Object, public HVOperatorInterface {
public:
    // The kinds of handle set, one registry slot each.
    enum class AffordanceKind : int {
        DrawShape,
        ImageParameter,
        Locked,
        Reshape,
        ReshapeLettering,
        Resize,
        SmartShape,
        BalloonTail,
        BubbleVariety,
        ConnectingTail,
        Rotation,
        InstantAlpha,
        Count
    };

    HVElementEditorInterface();

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    virtual void initWithOperator(const std::shared_ptr<HVOperator>& anOperator);
    // The key-value coding key is "operator" (a C++ keyword, hence the underscore).
    std::shared_ptr<HVOperator> operator_() const { return _operator.lock(); }
    void setOperator(const std::shared_ptr<HVOperator>& anOperator);
    // The operator as an element editor, or null.
    std::shared_ptr<HVElementEditor> editor() const;

    // The pointer at mouse-down, now and at the previous step of the platform's
    // tracking, in view coordinates; ZVPointInvalid outside a gesture.
    platform::Point downPoint() const;
    void setDownPoint(platform::Point point);
    platform::Point currPoint() const;
    void setCurrPoint(platform::Point point);
    platform::Point lastPoint() const;
    void setLastPoint(platform::Point point);

    // --- HVOperatorInterface, neutral answers

    // The editor's extent converted from its page.
    platform::Rect extent() const override;
    platform::Rect adjustExtentIfNeeded(platform::Rect rect) const override { return rect; }
    void endEditing() override {}
    // The three tracking points become ZVPointInvalid.
    void reset() override;
    // Save and restore the current drawing context's state (nothing without one).
    void saveGraphicsState() override;
    void restoreGraphicsState() override;
    void needsDisplayInRect(platform::Rect) override {}
    // Translates the current context to the origin of the editor's page (converted from
    // the page) and has the editor draw, inside a save and restore.
    void display() override;
    platform::Rect editingBounds() const override { return platform::RectZero; }
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>&) const override { return rect; }
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>&) const override { return point; }
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>&) const override { return rect; }
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>&) const override { return point; }
    std::shared_ptr<Page> pageAtPoint(platform::Point) const override { return nullptr; }
    platform::Point bestLocationForDecorationType(std::int64_t) const override { return platform::Point(); }
    platform::Rect displayRectForDecorationText(const QString&, platform::Point) const override { return platform::RectZero; }
    void displayDecorationText(const QString&, platform::Point) override {}
    void beginEchoingRectToRulers(platform::Rect) override {}
    void continueEchoingRectToRulers(platform::Rect) override {}
    void stopEchoingRectToRulers() override {}
    float handlePadding() const override { return 0; }
    bool isTextEditing() const override { return false; }
    std::shared_ptr<HVOperatorExtension> extensionForOperator(HVOperator&) const override { return nullptr; }

    // --- What the editors use besides

    // One nudge step in points.
    virtual float nudgeFactor() const { return 1.0f; }
    // Whether every element with an editable outline gets reshape handles even without
    // a user-drawn outline.
    virtual bool reshapingAlwaysAvailable() const { return false; }
    virtual void selectElement(const std::shared_ptr<Element>&) {}
    virtual void presentTextEditorForElement(const std::shared_ptr<TextElement>&) {}
    virtual void presentLetteringTextEditorForElement(const std::shared_ptr<Lettering>&) {}

    // --- The affordance-class registry (process-wide)

    static const platform::ClassInfo* affordanceClass(AffordanceKind kind);
    static void setAffordanceClass(AffordanceKind kind, const platform::ClassInfo* affordanceClass);
    // Every slot empty again, as at start-up.
    static void resetAffordanceClasses();

    static const platform::ClassInfo* drawShapeAffordanceClass() { return affordanceClass(AffordanceKind::DrawShape); }
    static void setDrawShapeAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::DrawShape, c); }
    static const platform::ClassInfo* imageParameterAffordanceClass() { return affordanceClass(AffordanceKind::ImageParameter); }
    static void setImageParameterAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::ImageParameter, c); }
    static const platform::ClassInfo* lockedAffordanceClass() { return affordanceClass(AffordanceKind::Locked); }
    static void setLockedAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::Locked, c); }
    static const platform::ClassInfo* reshapeAffordanceClass() { return affordanceClass(AffordanceKind::Reshape); }
    static void setReshapeAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::Reshape, c); }
    static const platform::ClassInfo* reshapeLetteringAffordanceClass() { return affordanceClass(AffordanceKind::ReshapeLettering); }
    static void setReshapeLetteringAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::ReshapeLettering, c); }
    static const platform::ClassInfo* resizeAffordanceClass() { return affordanceClass(AffordanceKind::Resize); }
    static void setResizeAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::Resize, c); }
    static const platform::ClassInfo* smartShapeAffordanceClass() { return affordanceClass(AffordanceKind::SmartShape); }
    static void setSmartShapeAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::SmartShape, c); }
    static const platform::ClassInfo* balloonTailAffordanceClass() { return affordanceClass(AffordanceKind::BalloonTail); }
    static void setBalloonTailAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::BalloonTail, c); }
    static const platform::ClassInfo* bubbleVarietyAffordanceClass() { return affordanceClass(AffordanceKind::BubbleVariety); }
    static void setBubbleVarietyAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::BubbleVariety, c); }
    static const platform::ClassInfo* connectingTailAffordanceClass() { return affordanceClass(AffordanceKind::ConnectingTail); }
    static void setConnectingTailAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::ConnectingTail, c); }
    static const platform::ClassInfo* rotationAffordanceClass() { return affordanceClass(AffordanceKind::Rotation); }
    static void setRotationAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::Rotation, c); }
    static const platform::ClassInfo* instantAlphaAffordanceClass() { return affordanceClass(AffordanceKind::InstantAlpha); }
    static void setInstantAlphaAffordanceClass(const platform::ClassInfo* c) { setAffordanceClass(AffordanceKind::InstantAlpha, c); }

private:
    std::weak_ptr<HVOperator> _operator;
    mutable std::mutex _pointsLock;
    platform::Point _downPoint;
    platform::Point _currPoint;
    platform::Point _lastPoint;
};

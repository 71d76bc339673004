#pragma once

// The operator the comic view hands all its input to (selection, shape drawing, instant
// alpha, pan). A tool is its own platform interface and answers every interface
// question with a neutral value, so it can be built and driven without a platform. Its
// points are comic view coordinates; it converts them to a page's through its delegate,
// the comic view, which is expected to answer HVToolDelegate (a delegate that does not
// is treated as none for the tool's own questions).
//
// Its own affordances and decorations draw in view coordinates. endEditing of a tool
// does nothing: a tool keeps its decorations until it removes them itself.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorInterface.h>
#include <ZVDodudKit/Subsystems/Tools/HVToolDelegate.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <memory>

class Element;

class HVTool : public HVOperator, public HVOperatorInterface {
public:
    HVTool() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Tool operations

    // The delegate as a tool delegate, or null.
    std::shared_ptr<HVToolDelegate> toolDelegate() const;
    // The tool itself.
    std::shared_ptr<HVOperatorInterface> platformInterface() const override;
    // The controller of a text editor the tool shows; none here.
    virtual std::shared_ptr<platform::Object> controller() const { return nullptr; }
    virtual void willBeSelected() { setNeedsDisplay(); }
    virtual void willBeDeselected() { setNeedsDisplay(); }
    // Redraws the controller's view over the extent; with no controller, nothing.
    virtual void zoomLevelChanged() {}
    // Unless the extent is empty, the delegate's toolNeedsRedisplayInRect with it.
    void setNeedsDisplay() override;
    bool isRespondingToUserInput() override { return false; }
    virtual bool isEditingText() const { return false; }
    virtual bool isMoving() const { return false; }
    virtual bool isResizing() const { return false; }
    virtual bool isResizingWhileKeepingAspectRatio() const { return false; }
    virtual bool isReshaping() const { return false; }
    virtual bool isDrawing() const { return false; }
    virtual bool endEditingText() { return true; }
    // Moving, resizing, reshaping or drawing, asked in that order.
    bool isBusy() const;
    // The area the view redraws for a changed element, unchanged here.
    virtual platform::Rect adjustRedisplayExtent(platform::Rect rect, const std::shared_ptr<Element>& element) const;
    virtual void autoscrollByDelta(platform::Point) {}
    bool hit(platform::Point) override { return false; }
    bool doubleHit(platform::Point) override { return false; }
    bool drag(platform::Point) override { return false; }
    bool align(std::int64_t) override { return false; }
    bool delete_() override { return false; }
    virtual bool rulersVisible() const { return false; }

    // --- Its own platform interface (neutral answers)

    // The operator's extent (both of the tool's roles answer it).
    platform::Rect extent() const override { return HVOperator::extent(); }
    platform::Rect adjustExtentIfNeeded(platform::Rect rect) const override { return rect; }
    // Nothing: also the operator's endEditing, so decorations stay.
    void endEditing() override {}
    void reset() override {}
    void saveGraphicsState() override {}
    void restoreGraphicsState() override {}
    void needsDisplayInRect(platform::Rect) override {}
    void display() override {}
    platform::Rect editingBounds() const override { return platform::Rect::null(); }
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>&) const override { return rect; }
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>&) const override { return point; }
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>&) const override { return rect; }
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>&) const override { return point; }
    std::shared_ptr<Page> pageAtPoint(platform::Point) const override { return nullptr; }
    // ZVPointInvalid: read-outs of a tool that does not place them itself land off the page.
    platform::Point bestLocationForDecorationType(std::int64_t type) const override;
    platform::Rect displayRectForDecorationText(const QString&, platform::Point) const override { return platform::Rect::null(); }
    void displayDecorationText(const QString&, platform::Point) override {}
    void beginEchoingRectToRulers(platform::Rect) override {}
    void continueEchoingRectToRulers(platform::Rect) override {}
    void stopEchoingRectToRulers() override {}
    float handlePadding() const override { return 0; }
    bool isTextEditing() const override { return false; }
    std::shared_ptr<HVOperatorExtension> extensionForOperator(HVOperator&) const override { return nullptr; }
};

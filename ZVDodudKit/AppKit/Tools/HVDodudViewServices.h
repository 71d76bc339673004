#pragma once

// What the Qt tools and editor interfaces ask of the comic view. The tools and editors
// never name the view's class: the view (and test views) implement this, and an editor
// finds it as its delegate's dodudViewForOperator object (which must be a
// platform::Object that also derives from this class). Points are in view (document)
// coordinates unless a page is named.
//
// Main thread only.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/Event.h>

#include <memory>

class HVOperatorDelegate;
class Page;
class QCursor;

namespace platform {
class DragSession;
}

class HVDodudViewServices {
public:
    virtual ~HVDodudViewServices() = default;

    // The factor from document units to screen units.
    virtual float currentScale() const = 0;
    // The part of the document the view shows, and scrolling it so a point is its origin.
    virtual platform::Rect visibleRect() const = 0;
    // Whether view y grows downwards (as window y does).
    virtual bool isFlipped() const = 0;
    virtual void scrollPoint(platform::Point point) = 0;
    virtual void setNeedsDisplay() = 0;
    virtual void setNeedsDisplayInRect(platform::Rect rect) = 0;
    // While a drag rests outside the view, scrolls toward it; whether it scrolled.
    virtual bool autoscroll(const platform::Event& event) = 0;

    // The selection: emptied, or made the elements (added to it when extending).
    virtual void deselectAll() = 0;
    virtual void selectElements(const Element::ElementList& elements, bool byExtendingSelection) = 0;

    // An event's window location in view coordinates.
    virtual platform::Point convertEventToPointInView(const platform::Event& event) const = 0;
    virtual platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const = 0;
    virtual std::shared_ptr<Page> pageAtPoint(platform::Point point) const = 0;

    // The cursor shown over the document while no cursor is pushed (the scroll view's
    // document cursor). Not owned: it must outlive its use.
    virtual void setDocumentCursor(const QCursor* cursor) = 0;

    // Hands the gesture `press` begins to the session, through the view's event router.
    virtual void beginDragSession(std::shared_ptr<platform::DragSession> session, const platform::Event& press) = 0;

    // The delegate every tool gets (the view's HVToolDelegate answers).
    virtual std::shared_ptr<HVOperatorDelegate> toolOperatorDelegate() = 0;
    // The object editors get as dodudViewForOperator (it derives from this class too).
    virtual std::shared_ptr<platform::Object> dodudViewObject() = 0;
};

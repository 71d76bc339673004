#pragma once

// What an operator needs of the platform it is shown on: conversions between its page
// and the platform's display coordinates, redisplay, graphics-state brackets around
// rotated drawing, read-outs, ruler echoes and the state of an open text editor. A tool
// is its own interface (HVTool); an element editor gets an HVElementEditorInterface.
// Every operation is required; the neutral implementations answer inert values.

#include <Platform/Core/Geometry.h>

#include <QString>

#include <cstdint>
#include <memory>

class HVOperator;
class HVOperatorExtension;
class Page;

class HVOperatorInterface {
public:
    virtual ~HVOperatorInterface() = default;

    // The operator's extent in display coordinates.
    virtual platform::Rect extent() const = 0;
    // The last word on the operator's extent.
    virtual platform::Rect adjustExtentIfNeeded(platform::Rect rect) const = 0;
    // Ends any editing the platform runs for the operator (an open text editor commits).
    virtual void endEditing() = 0;
    // Forgets the platform's tracking state for the operator.
    virtual void reset() = 0;
    virtual void saveGraphicsState() = 0;
    virtual void restoreGraphicsState() = 0;
    // Asks the platform to redraw that area (page coordinates).
    virtual void needsDisplayInRect(platform::Rect rect) = 0;
    // Draws the operator now, in its page's coordinate system.
    virtual void display() = 0;
    // The visible area of the editing surface.
    virtual platform::Rect editingBounds() const = 0;
    // Display to page coordinates, and back.
    virtual platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const = 0;
    virtual platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const = 0;
    // The page under a display point, or null.
    virtual std::shared_ptr<Page> pageAtPoint(platform::Point point) const = 0;
    // Where a read-out of that type should be shown now (page coordinates).
    virtual platform::Point bestLocationForDecorationType(std::int64_t type) const = 0;
    // The area the read-out text occupies when shown at the point (page coordinates).
    virtual platform::Rect displayRectForDecorationText(const QString& text, platform::Point point) const = 0;
    virtual void displayDecorationText(const QString& text, platform::Point point) = 0;
    virtual void beginEchoingRectToRulers(platform::Rect rect) = 0;
    virtual void continueEchoingRectToRulers(platform::Rect rect) = 0;
    virtual void stopEchoingRectToRulers() = 0;
    // Extra hit margin around handles, in screen points.
    virtual float handlePadding() const = 0;
    // While a text editor is open for the operator, the operator draws nothing.
    virtual bool isTextEditing() const = 0;
    // The extension an operator gets when an interface of this class is set: an answer
    // of the interface's class, whatever the instance.
    virtual std::shared_ptr<HVOperatorExtension> extensionForOperator(HVOperator& anOperator) const = 0;
};

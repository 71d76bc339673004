#pragma once

// The input a comic view hands its active tool. Every handler answers whether the tool
// took the event; an event the tool does not take is the view's to handle.

#include <Platform/UI/Events/Event.h>

class HVToolAppKitInterface {
public:
    virtual ~HVToolAppKitInterface() = default;

    virtual bool mouseDown(const platform::Event& event) = 0;
    virtual bool mouseDragged(const platform::Event& event) = 0;
    virtual bool mouseUp(const platform::Event& event) = 0;
    virtual bool mouseMoved(const platform::Event& event) = 0;
    virtual bool keyDown(const platform::Event& event) = 0;
    virtual bool keyUp(const platform::Event& event) = 0;
    virtual bool flagsChanged(const platform::Event& event) = 0;
    virtual bool magnifyWithEvent(const platform::Event& event) = 0;
    virtual bool rotateWithEvent(const platform::Event& event) = 0;
    // Adds the tool's cursor rectangles to the view.
    virtual void resetCursorRects() = 0;
};

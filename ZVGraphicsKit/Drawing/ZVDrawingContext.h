#pragma once

// What drawing code asks of whoever it draws for: the graphics context to draw into and
// how to draw. Views, layers, page renderers and printers answer it; the code that draws
// never decides these by itself, and draws only into the context it is handed here,
// never into whatever context is current on the thread.

namespace platform {
class GraphicsContext;
}

class ZVDrawingContext {
public:
    virtual ~ZVDrawingContext() = default;

    // The graphics context to draw into now; null draws nothing.
    virtual platform::GraphicsContext* currentContext() const = 0;
    // Final quality: full-resolution pictures, best interpolation.
    virtual bool highQuality() const = 0;
    // Output (print, PDF, export, style thumbnails) rather than a screen view.
    virtual bool isPrinting() const = 0;
    // An interactive, editable view.
    virtual bool isInteractive() const = 0;
    // The user is manipulating something right now (a drag is in progress).
    virtual bool isRespondingToUserInput() const = 0;
    // Device pixels (or points of the output) per page point.
    virtual float scale() const = 0;
    // The origin is at the upper left, y growing downwards.
    virtual bool isULO() const = 0;
};

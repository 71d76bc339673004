#pragma once

// A drawing context that records what is drawn, to be replayed into any other context
// later (a bitmap, a PDF page, another recording) as the same vector operations. Its
// user space starts in points, y up (y down from the top when made flipped); on replay
// the recorded user space lands on the target's current user space.

#include <Platform/Core/Error.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <memory>
#include <optional>

namespace platform {

class RecordingContext final : public GraphicsContext {
public:
    // Records inside `bounds` (user space); nothing outside them is kept.
    static std::unique_ptr<RecordingContext> create(const Rect& bounds, bool flipped = false, Error* error = nullptr);
    // Records without bounds.
    static std::unique_ptr<RecordingContext> createUnbounded(bool flipped = false);

    // Draws the recording into `target` with the target's state (alpha, blend mode,
    // shadow, clip) applied to it as a whole. Layers still open here are not part of it.
    void replay(GraphicsContext& target) const;
    Rect bounds() const { return m_bounds; }   // null for an unbounded recording

    // Records what drawing into a PDF context would write (not drawing to the screen,
    // text kept as text, pictures named for sharing and unpadded), for a recording that
    // is only ever replayed into PDF. Off by default: a recording drawn for the screen.
    void setRecordsForPDF(bool forPDF);
    bool recordsForPDF() const { return m_recordsForPDF; }

    bool isDrawingToScreen() const override { return !m_recordsForPDF; }

protected:
    std::optional<Rect> deviceBounds() const override;
    double effectRasterScale() const override { return 2; }
    bool drawsForPDF() const override { return m_recordsForPDF; }

private:
    RecordingContext(cairo_surface_t* surface, const Rect& bounds, const AffineTransform& initialCTM,
                     const AffineTransform& deviceFromBase, bool flipped);

    Rect m_bounds;
    AffineTransform m_userToDevice;   // at creation: how recorded user space reaches the surface
    bool m_recordsForPDF = false;
};

}  // namespace platform

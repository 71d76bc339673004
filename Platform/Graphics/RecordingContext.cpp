/*
 * Records drawing on a cairo recording surface and later hands that surface to another context as
 * a single source. The factories choose two transforms, user space to base space and base space to
 * the y-down surface, and the constructor keeps their product. Replay passes that product on, so
 * the target can undo the placement. A null bounds rectangle marks an unbounded recording
 * throughout.
 */
#include <Platform/Graphics/RecordingContext.h>
#include <Platform/Graphics/GraphicsError.h>

#include <Platform/Core/SystemLog.h>

#include <cairo.h>

#include <cmath>

namespace platform {

RecordingContext::RecordingContext(cairo_surface_t* surface, const Rect& bounds, const AffineTransform& initialCTM,
                                   const AffineTransform& deviceFromBase, bool flipped)
    : GraphicsContext(surface, initialCTM, deviceFromBase, flipped), m_bounds(bounds),
      m_userToDevice(initialCTM.concat(deviceFromBase))
{
}

std::unique_ptr<RecordingContext> RecordingContext::create(const Rect& bounds, bool flipped, Error* error)
{
    const Rect b = bounds.standardized();
    if (bounds.isNull() || !std::isfinite(b.origin.x) || !std::isfinite(b.origin.y) || !std::isfinite(b.size.width)
        || !std::isfinite(b.size.height) || b.width() <= 0 || b.height() <= 0) {
        setError(error, Error(GraphicsErrorDomain, GraphicsErrorInvalidSize,
                              {{NSLocalizedFailureReasonErrorKey, QStringLiteral("unusable recording bounds")}}));
        return nullptr;
    }
    const cairo_rectangle_t extents{0, 0, b.width(), b.height()};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    // Base space: the bounds' corner at the origin, y up.
    const AffineTransform deviceFromBase(1, 0, 0, -1, 0, b.height());
    // For bounds (10, 20, 100, 50), user point (10, 20) reaches device (0, 50) unflipped, the
    // bottom left, and (0, 0) flipped, the top left.
    const AffineTransform ctm = flipped ? AffineTransform(1, 0, 0, -1, -b.minX(), b.height() + b.minY())
                                        : AffineTransform::translation(-b.minX(), -b.minY());
    return std::unique_ptr<RecordingContext>(new RecordingContext(surface, b, ctm, deviceFromBase, flipped));
}

std::unique_ptr<RecordingContext> RecordingContext::createUnbounded(bool flipped)
{
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    // With no height to flip about, y is mirrored about 0: unflipped user y 10 lands at device y
    // -10, which a surface without extents can hold.
    const AffineTransform deviceFromBase(1, 0, 0, -1, 0, 0);
    const AffineTransform ctm = flipped ? AffineTransform(1, 0, 0, -1, 0, 0) : AffineTransform();
    return std::unique_ptr<RecordingContext>(
        new RecordingContext(surface, Rect::null(), ctm, deviceFromBase, flipped));
}

void RecordingContext::setRecordsForPDF(bool forPDF)
{
    // Set this before drawing, since operations already recorded are not converted.
    m_recordsForPDF = forPDF;
    setKeepsTextAsText(forPDF);
}

void RecordingContext::replay(GraphicsContext& target) const
{
    if (&target == this) {
        systemLog(QStringLiteral("RecordingContext: a recording cannot be replayed into itself"));
        return;
    }
    cairo_surface_flush(surface());
    // The creation-time transform is passed, so transformations made while recording do not shift
    // the replay.
    target.drawSurface(surface(), m_userToDevice, m_bounds);
}

std::optional<Rect> RecordingContext::deviceBounds() const
{
    if (m_bounds.isNull())
        return std::nullopt;
    // The origin is 0 because create() moved the bounds' corner there.
    return Rect(0, 0, m_bounds.width(), m_bounds.height());
}

}  // namespace platform

#include <Platform/UI/Views/BackingBitmap.h>

#include <QPainter>

#include <cmath>

namespace platform {

Rect BackingBitmap::viewRectFromWidgetRect(const QRectF& rect, double height, bool flipped)
{
    if (flipped)
        return Rect(rect.x(), rect.y(), rect.width(), rect.height());
    return Rect(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QRectF BackingBitmap::widgetRectFromViewRect(const Rect& rect, double height, bool flipped)
{
    const Rect r = rect.standardized();
    if (flipped)
        return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
    return QRectF(r.origin.x, height - r.origin.y - r.size.height, r.size.width, r.size.height);
}

void BackingBitmap::setCachesGlyphMasks(bool caches)
{
    m_cachesGlyphMasks = caches;
    if (m_context)
        m_context->setCachesGlyphMasks(caches);
}

bool BackingBitmap::prepare(const QRect& area, QSizeF size, double ratio, bool flipped, bool redrawn, bool* redrawAll)
{
    *redrawAll = false;
    const int wide = int(std::ceil(area.width() * ratio - 1e-9));
    const int high = int(std::ceil(area.height() * ratio - 1e-9));
    if (wide < 1 || high < 1)
        return false;
    const QPointF origin(area.topLeft());
    if (m_context && m_context->pixelsWide() == wide && m_context->pixelsHigh() == high && m_ratio == ratio
        && m_flipped == flipped) {
        if (origin == m_origin && size.height() == m_height)
            return true;
        // Scrolled: the pixels move with the view when the move is whole device pixels.
        const double dx = (m_origin.x() - origin.x()) * ratio;
        const double dy = (m_origin.y() - origin.y()) * ratio;
        if (redrawn) {
            // Nothing to keep.
        } else if (size.height() == m_height && dx == std::round(dx) && dy == std::round(dy)) {
            m_context->scrollPixels(int(dx), int(dy));
        } else {
            *redrawAll = true;
        }
        m_origin = origin;
        m_height = size.height();
        return true;
    }
    m_context.reset();   // the old pixels go before the new ones are allocated
    m_context = BitmapContext::create(wide, high, ratio, flipped);
    if (m_context)
        m_context->setCachesGlyphMasks(m_cachesGlyphMasks);
    m_ratio = ratio;
    m_flipped = flipped;
    m_origin = origin;
    m_height = size.height();
    *redrawAll = true;
    return m_context != nullptr;
}

void BackingBitmap::paint(QPainter& painter, const QRect& dirty, QSizeF size, double ratio, bool flipped,
                          const DrawFunction& draw)
{
    const QRect whole(0, 0, int(std::ceil(size.width() - 1e-9)), int(std::ceil(size.height() - 1e-9)));
    paint(painter, dirty, whole, size, ratio, flipped, draw);
}

void BackingBitmap::paint(QPainter& painter, const QRect& dirty, const QRect& visible, QSizeF size, double ratio,
                          bool flipped, const DrawFunction& draw)
{
    if (!(ratio > 0))
        return;
    // A paint outside the visible part (a grab of a hidden view) backs what it paints.
    QRect area = visible.contains(dirty) ? visible : visible.united(dirty);
    // Beyond the largest bitmap: back what is painted now.
    constexpr double kMaxPixels = 32767;
    if (area.width() * ratio > kMaxPixels || area.height() * ratio > kMaxPixels)
        area = dirty;
    bool redrawAll = false;
    if (!prepare(area, size, ratio, flipped, dirty.contains(area), &redrawAll))
        return;
    // Pixels that came in with a scroll, or a bitmap made anew, are drawn in full: the
    // bitmap then always holds the whole of what it covers.
    const QRect drawn = redrawAll ? area : dirty;
    const Rect dirtyRect = viewRectFromWidgetRect(QRectF(drawn), size.height(), flipped);
    BitmapContext& context = *m_context;
    context.saveGState();
    // User space is the view's: the bitmap's corner sits at the area's corner.
    if (flipped)
        context.translateCTM(-area.x(), -area.y());
    else
        context.translateCTM(-area.x(), double(area.y()) + double(area.height()) - size.height());
    context.clipToRect(dirtyRect);
    context.clearRect(dirtyRect);
    {
        GraphicsContext::CurrentScope scope(&context);
        draw(context, dirtyRect);
    }
    context.restoreGState();
    // The image shares the context's memory and carries the ratio, so QPainter lays
    // its device pixels one to one onto the widget's.
    const QImage pixels = context.image();
    const QRectF source((dirty.x() - area.x()) * ratio, (dirty.y() - area.y()) * ratio, dirty.width() * ratio,
                        dirty.height() * ratio);
    painter.drawImage(QRectF(dirty), pixels, source);
}

}  // namespace platform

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

bool BackingBitmap::prepare(QSizeF size, double ratio, bool flipped)
{
    const int wide = int(std::ceil(size.width() * ratio - 1e-9));
    const int high = int(std::ceil(size.height() * ratio - 1e-9));
    if (wide < 1 || high < 1)
        return false;
    if (m_context && m_context->pixelsWide() == wide && m_context->pixelsHigh() == high && m_ratio == ratio
        && m_flipped == flipped)
        return true;
    m_context.reset();   // the old pixels go before the new ones are allocated
    m_context = BitmapContext::create(wide, high, ratio, flipped);
    m_ratio = ratio;
    m_flipped = flipped;
    return m_context != nullptr;
}

void BackingBitmap::paint(QPainter& painter, const QRect& dirty, QSizeF size, double ratio, bool flipped,
                          const DrawFunction& draw)
{
    if (!(ratio > 0) || !prepare(size, ratio, flipped))
        return;
    const Rect dirtyRect = viewRectFromWidgetRect(QRectF(dirty), size.height(), flipped);
    BitmapContext& context = *m_context;
    context.saveGState();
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
    const QRectF source(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio);
    painter.drawImage(QRectF(dirty), pixels, source);
}

}  // namespace platform

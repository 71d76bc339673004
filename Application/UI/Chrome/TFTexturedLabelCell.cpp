/*
 * Keeps a title and its alignment, and paints them over a gradient with lines on three sides. The
 * setters only store the value and ask for a repaint; painting reads both afresh. Subclasses move
 * the title by overriding the rectangle method, which painting calls.
 */
#include <Application/UI/Chrome/TFTexturedLabelCell.h>

#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QPainter>

using platform::Point;

TFTexturedLabelCell::TFTexturedLabelCell(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    // Holds only while the gradient in paintEvent fills the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width stretches with the layout, while the height stays at the 22 of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TFTexturedLabelCell::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void TFTexturedLabelCell::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QRectF TFTexturedLabelCell::titleRectForBounds(const QRectF& bounds) const
{
    // At the hinted width of 120 the title gets x from 2 to 118.
    return bounds.adjusted(2, 0, -2, 0);
}

QSize TFTexturedLabelCell::sizeHint() const
{
    return QSize(120, 22);
}

void TFTexturedLabelCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const QSizeF size = bounds.size();
    const double w = size.width(), h = size.height();
    ToonfoldUI::fillThemeGradient(painter, bounds, TFSoftGrayGradient, 90, true);
    painter.setPen(ToonfoldUI::themeColor(ZVAppThemeTextColor, Qt::black));
    painter.setFont(font());
    ToonfoldUI::drawEtchedText(painter, titleRectForBounds(bounds), int(m_alignment), m_title,
                               ZVAppTheme::sharedAppTheme()->shadowForKey(ZVAppThemeBottomEtchShadow));
    const QColor edge = ToonfoldUI::themeColor(ZVAppThemeEdgeColor, Qt::gray);
    ToonfoldUI::fillSharpLine(painter, size, Point(0, 0), Point(w, 0), true, Qt::white);
    ToonfoldUI::fillSharpLine(painter, size, Point(0, h - 1), Point(w, h - 1), true, edge);
    // Drawn after the white line, so the edge colour wins in the top right corner.
    ToonfoldUI::fillSharpLine(painter, size, Point(w - 1, 0), Point(w - 1, h), true, edge);
}

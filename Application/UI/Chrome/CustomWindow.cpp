/*
 * Paints a themed band behind the window's toolbar and gives the toolbar and its customisation
 * dialog dark palettes. setToolbar installs the window as the toolbar's event filter; the filter
 * then answers each paint event with a brush from colorForToolbarHeight, which is rebuilt only
 * when the height or pixel ratio changes. The title bar is handled apart from this: showEvent asks
 * an X11 window manager for the dark variant.
 */
#include <Application/UI/Chrome/CustomWindow.h>

#include <Application/UI/Chrome/ChromeDrawing.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QShowEvent>

#include <xcb/xcb.h>

#include <cmath>
#include <cstring>

CustomWindow::CustomWindow(const platform::Rect& contentRect, unsigned styleMask)
    : ZVWindowWithFormatBar(contentRect, styleMask)
{
    setMovableByWindowBackground(false);
}

std::optional<QBrush> CustomWindow::colorForToolbarHeight(double height)
{
    // Written as a negation so that NaN is turned away along with zero and negative heights.
    if (!(height > 0))
        return std::nullopt;
    const double ratio = devicePixelRatioF();
    // A default QBrush has the style NoBrush, which marks a cache that has not been filled yet.
    if (height == _cachedToolBarHeight && ratio == m_cachedRatio && _cachedToolBarColor.style() != Qt::NoBrush)
        return _cachedToolBarColor;
    // The image is sized in device pixels but painted in points. A height of 40 at ratio 2 gives
    // 64 by 80 pixels, while the painter still fills 32 by 40. Rounding up keeps a fractional
    // height from losing its last row.
    const int pixelHeight = std::max(1, int(std::ceil(height * ratio)));
    QImage pattern(int(32 * ratio), pixelHeight, QImage::Format_ARGB32_Premultiplied);
    pattern.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the gradient call paints nothing when the theme's
    // value is no gradient; the band is then transparent.
    pattern.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the brush.
        QPainter painter(&pattern);
        ToonfoldUI::fillThemeGradient(painter, QRectF(0, 0, 32, height), ZVAppThemeToolbarGradient, 90, false);
    }
    _cachedToolBarColor = QBrush(pattern);
    _cachedToolBarHeight = height;
    m_cachedRatio = ratio;
    return _cachedToolBarColor;
}

void CustomWindow::setToolbar(platform::Toolbar* toolbar)
{
    // The filter comes off a replaced toolbar, or this window would go on receiving its events.
    // The old toolbar is read before the base class takes the new one. Passing null only detaches.
    if (platform::Toolbar* old = this->toolbar(); old && old != toolbar)
        old->removeEventFilter(this);
    ZVWindowWithFormatBar::setToolbar(toolbar);
    if (!toolbar)
        return;
    toolbar->setPalette(toolbarLabelPalette());
    // The band is painted in place of the toolbar's own panel.
    toolbar->installEventFilter(this);
    toolbar->setContentsMargins(6, 2, 6, 2);
}

void CustomWindow::willBeginSheet(platform::Window* sheet)
{
    if (dynamic_cast<platform::ToolbarCustomizationPalette*>(sheet))
        sheet->setPalette(darkPalette());
}

QPalette CustomWindow::darkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x33, 0x3D), base(0x1F, 0x26, 0x2E), text(0xEE, 0xF1, 0xF4);
    const QColor disabledText(0x80, 0x88, 0x90), button(0x3A, 0x45, 0x51), highlight(0x3D, 0x7B, 0xC8);
    // Each colour group is set explicitly so that inactive windows look like active ones; only the
    // window, text and button labels dim when disabled. The bevel shades derive from the button
    // and base colours, so changing those moves the shades too.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, disabled ? disabledText : text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, disabledText);
        p.setColor(group, QPalette::Light, button.lighter(130));
        p.setColor(group, QPalette::Midlight, button.lighter(115));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, base.darker(130));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

QPalette CustomWindow::toolbarLabelPalette()
{
    QPalette p = darkPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::WindowText, Qt::white);
    }
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    // A pressed or hovered button lightens the band a little.
    p.setColor(QPalette::Button, QColor(0x46, 0x5A, 0x6D));
    return p;
}

bool CustomWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the toolbar's own paint handler from drawing its panel over the band.
    // Its buttons are child widgets with paint events of their own, so they still appear. The
    // pattern is as high as the bar and repeats only sideways, every 32 points.
    if (watched == toolbar() && event->type() == QEvent::Paint) {
        QWidget* bar = toolbar();
        QPainter painter(bar);
        if (const auto band = colorForToolbarHeight(bar->height()))
            painter.fillRect(bar->rect(), *band);
        return true;
    }
    return ZVWindowWithFormatBar::eventFilter(watched, event);
}

void CustomWindow::showEvent(QShowEvent* event)
{
    ZVWindowWithFormatBar::showEvent(event);
    askForDarkTitleBar();
}

void CustomWindow::askForDarkTitleBar()
{
    // The flag is set only once the request has been sent, so a show that finds no X11 connection
    // or gets no atoms leaves the next show free to try again.
    if (m_askedDarkTitleBar)
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    auto atom = [connection](const char* name) -> xcb_atom_t {
        // The 0 lets the server create the atom if it does not exist yet. The reply is allocated
        // by xcb and must be freed here.
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t found = reply->atom;
        free(reply);
        return found;
    };
    const xcb_atom_t variant = atom("_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    static const char dark[] = "dark";
    // The property holds 8-bit units, so the length is the 4 bytes of the word without its
    // terminating zero. xcb queues requests, hence the flush.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), variant, utf8, 8,
                        uint32_t(std::strlen(dark)), dark);
    xcb_flush(connection);
    m_askedDarkTitleBar = true;
}

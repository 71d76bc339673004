#pragma once

// The document and template windows: a window with a format bar whose toolbar sits on
// a dark band. The window manager draws the frame and the title (a frameless window
// would lose tiling, snapping and Wayland's decorations), so what is left of the dark
// style is ours to draw:
// - the band behind the toolbar, "ZVAppThemeToolbarGradient" at 90 degrees (dark at the
//   bottom), through colorForToolbarHeight;
// - the toolbar's labels, white when enabled and grey when disabled;
// - a dark title bar where the window manager offers one (X11: _GTK_THEME_VARIANT
//   "dark" on the window);
// - the dark palette for the toolbar's customisation dialog.
//
// Main thread only.

#include <ZVAppKit/FormatBar/ZVWindowWithFormatBar.h>

#include <QBrush>
#include <QPalette>

#include <optional>

class CustomWindow : public ZVWindowWithFormatBar {
public:
    CustomWindow(const platform::Rect& contentRect, unsigned styleMask);

    // A pattern 32 points wide and `height` high, filled with the toolbar gradient at 90
    // degrees; none for a height of 0 or less. Kept with its height (and the window's
    // pixels per point, so it stays sharp) until another one is asked for.
    std::optional<QBrush> colorForToolbarHeight(double height);

    // Takes the toolbar and dresses it: light labels, the band behind it.
    void setToolbar(platform::Toolbar* toolbar) override;
    // The toolbar's customisation dialog gets the dark palette.
    void willBeginSheet(platform::Window* sheet) override;

    // The palette of the dark dialogs (the toolbar's customisation) and the toolbar's
    // labels on the band.
    static QPalette darkPalette();
    static QPalette toolbarLabelPalette();

    // Whether the dark title bar was asked of the window manager (X11 only).
    bool asksForDarkTitleBar() const { return m_askedDarkTitleBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void askForDarkTitleBar();

    QBrush _cachedToolBarColor;
    double _cachedToolBarHeight = 0;
    double m_cachedRatio = 0;
    bool m_askedDarkTitleBar = false;
};

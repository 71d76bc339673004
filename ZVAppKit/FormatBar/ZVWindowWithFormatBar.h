#pragma once

// A document window that can show a format bar across the top of its content. The
// window's real content lives in the pseudo content view, a subview of the content view
// that fills what the bar leaves. Showing the bar grows the window downwards by the
// bar's height and hiding it shrinks it again, so the content keeps its place on screen.
// The layout is corrected whenever the content view changes size.
//
// Main thread only.

#include <Platform/UI/Windows/Window.h>

#include <QPointer>

#include <memory>

class ZVFormatBar;

// What a window's delegate may answer when the bars are toggled.
class ZVWindowWithFormatBarDelegate {
public:
    virtual ~ZVWindowWithFormatBarDelegate() = default;
    virtual void windowDidToggleFormatBar(platform::Window* window, ZVFormatBar* formatBar) = 0;
};

class ZVWindowWithFormatBar : public platform::Window {
public:
    inline static const QString ToggleFormatBarShownAction = QStringLiteral("toggleFormatBarShown:");
    inline static const QString ShowFormatBarAction = QStringLiteral("showFormatBar:");
    inline static const QString HideFormatBarAction = QStringLiteral("hideFormatBar:");

    ZVWindowWithFormatBar(const platform::Rect& contentRect, unsigned styleMask);
    ~ZVWindowWithFormatBar() override;

    // Installs a bar (shared with whoever made it) and the view that holds the window's
    // content below it; the same bar again changes nothing. The old bar is hidden first.
    void setFormatBar(std::shared_ptr<ZVFormatBar> formatBar, QWidget* pseudoContentView);
    ZVFormatBar* formatBar() const { return _formatBar.get(); }
    QWidget* pseudoContentView() const { return _pseudoContentView; }

    void showFormatBar(QObject* sender);
    void hideFormatBar(QObject* sender);
    void toggleFormatBarShown(QObject* sender);

    bool formatBarIsVisible() const;
    float formatBarHeight() const;

    // Told of toggles when set (not owned).
    void setDelegate(ZVWindowWithFormatBarDelegate* delegate) { m_delegate = delegate; }

    // The menu items: the toggle's title follows the bar; all three need a bar.
    bool validateUserInterfaceItem(platform::UserInterfaceItem& item) override;

    // Places the bar along the top of the content view and the pseudo content view below.
    void _updateFormatBarFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void growBy(double height);

    std::shared_ptr<ZVFormatBar> _formatBar;
    QPointer<QWidget> _pseudoContentView;
    QPointer<QWidget> m_watchedContentView;
    ZVWindowWithFormatBarDelegate* m_delegate = nullptr;
};

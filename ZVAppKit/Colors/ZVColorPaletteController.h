#pragma once

// The pop-up palette of the colour wells: the preset grid (ZVColorView) in a borderless
// window beside the well that was clicked last. Dragging over the grid sets the well's
// colour at every cell; a continuous well sends its action for each, another once at
// the release, and the release closes the palette. Its button hands the well to the
// shared colour panel instead. One palette for the process, made at the first click.
//
// The interface file "ZVColorPaletteController" holds the source window (only its
// content view is used), the grid and the button ("showColorPanel:").

#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Colors/ZVColorWell.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>
#include <ZVAppKit/Colors/ZVColorViewDelegate.h>
#include <ZVAppKit/Controllers/ZVNibController.h>

#include <QPointer>

#include <memory>


namespace platform {
class Window;
}

inline const QString ZVShowColorPanelAction = QStringLiteral("showColorPanel:");

class ZVColorPaletteController : public ZVNibController, public ZVColorViewDelegate {
public:
    // The palette, made at first use, attached to the well.
    static ZVColorPaletteController& sharedColorPaletteForColorWell(ZVColorWell* well);
    // Null before the first use.
    static ZVColorPaletteController* existingSharedColorPalette();

    ZVColorPaletteController();
    ~ZVColorPaletteController() override;

    QString nibName() const override { return QStringLiteral("ZVColorPaletteController"); }

    // Places the palette beside the well, as a child of the well's window (the private
    // _setSelectedWell:).
    void setSelectedWell(ZVColorWell* well);
    ZVColorWell* selectedWell() const { return _selectedWell; }
    // Shows the palette and gives it the keyboard. There is no loop: the palette stays
    // until it loses the keyboard or a choice ends.
    void showColorPalette();
    bool isShowing() const;

    void colorView(ZVColorView& view, const platform::Color& color) override;
    void colorViewDidMouseUp(ZVColorView& view) override;
    std::optional<platform::Color> selectedColorForColorView(ZVColorView& view) override;

    // A click elsewhere: the palette closes and lets the well go.
    void windowDidResignKey();
    // The colour panel edits the well from now on.
    void showColorPanel();

    ZVTitlelessKeyWindow* window() const { return _window; }
    ZVColorView* colorGrid() const { return _colorView; }

    // Outlets.
    QPointer<platform::Window> _sourceWindow;
    QPointer<ZVColorView> _colorView;

private:
    void makeWindow();
    void orderOutPalette();

    QPointer<ZVTitlelessKeyWindow> _window;
    QPointer<ZVColorWell> _selectedWell;
    QPointer<QObject> _parentWatcher;
    bool _open = false;
};

#pragma once

// The pop-up palette of the gradient wells: the preset grid in a borderless window
// beside the well that was clicked last. Dragging over the grid applies the preset
// under the pointer to the well at once (a well writes it to its bound model); the
// release closes the palette, as does a click outside it. Its button makes the well
// the gradient panel's well instead. One palette of each class for the process, made
// at the first click on a well of its kind.
//
// The interface file "GradientsPalette" holds the source window (only its content view
// is used), the grid and the button ("showGradientPanel:").

#include <ZVAppKit/Gradients/ZVGradientsView.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>
#include <ZVAppKit/Controllers/ZVNibController.h>
#include <ZVAppKit/Gradients/ZVGradientWellProtocol.h>
#include <ZVAppKit/Gradients/ZVGradientsViewDelegate.h>

#include <QPointer>

#include <memory>

class ZVGradientWell;

namespace platform {
class Window;
}

inline const QString ZVShowGradientPanelAction = QStringLiteral("showGradientPanel:");

class ZVGradientsPalette : public ZVNibController, public ZVGradientsViewDelegate, public ZVAppKit::GradientSender {
public:
    // The palette of this class, made at first use, attached to the well.
    static ZVGradientsPalette& sharedGradientsPaletteForGradientWell(ZVGradientWell* well);
    static ZVGradientsPalette* existingSharedGradientsPalette();

    ZVGradientsPalette();
    ~ZVGradientsPalette() override;
    // Loads the interface file and makes the palette window; the constructors of the
    // palette classes call it, once their outlets exist.
    void awake();

    QString nibName() const override { return QStringLiteral("GradientsPalette"); }

    // Places the palette beside the well, as a child of its window (the private
    // _setSelectedWell:).
    void setSelectedWell(QWidget* well);
    QWidget* selectedWell() const { return _selectedWell; }
    // Shows the palette and gives it the keyboard; it stays until a choice ends or it
    // loses the keyboard.
    void showGradientsPalette();
    bool isShowing() const { return _keepRunningEventLoop; }

    std::shared_ptr<ZVGradient> gradient() const override { return _selectedGradient; }

    void gradientsView(ZVGradientsView& view, const std::shared_ptr<ZVGradient>& gradient) override;
    void gradientsViewDidMouseUp(ZVGradientsView& view) override;
    // A click elsewhere closes the palette.
    void windowDidResignKey();
    // The gradient panel edits the well from now on.
    virtual void showGradientPanel();

    ZVTitlelessKeyWindow* window() const { return _window; }
    ZVGradientsView* gradientsGrid() const { return _gradientsView; }

    // Outlets.
    QPointer<platform::Window> _sourceWindow;
    QPointer<ZVGradientsView> _gradientsView;

protected:
    ZVGradientWellProtocol* well() const;
    // Out of the well window's children and ordered out.
    void orderOutPalette();
    // The well takes the palette's gradient.
    void applyToWell();

    std::shared_ptr<ZVGradient> _selectedGradient;
    bool _keepRunningEventLoop = false;

private:
    QPointer<ZVTitlelessKeyWindow> _window;
    QPointer<QWidget> _selectedWell;
    QPointer<QObject> _parentWatcher;
};

#pragma once

// The one panel that edits the gradient of the active gradient well: a colour-stop
// strip with its colour well, a square for the angle or centre, a linear/radial
// control and a reverse button. It edits its own copy of the well's gradient and sends
// every edit to the well at once (its target and action, with the panel as the
// sender); the well takes a copy and writes it back through its binding. A change of
// the well's gradient made elsewhere is observed and replaces the copy; the well's
// answer to the panel's own edits is not (the panel is sending at that moment).
//
// Made from the interface file "ZVGradientPanel" at first use and kept for the life of
// the process. Main thread only.

#include <ZVAppKit/Gradients/ZVGradientColorEditor.h>
#include <ZVAppKit/Gradients/ZVGradientPositionEditor.h>
#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/SegmentedControl.h>
#include <ZVAppKit/Gradients/ZVGradientWellProtocol.h>

#include <Platform/UI/Windows/Window.h>

#include <QPointer>
#include <QString>

#include <memory>

class ZVGradient;

namespace ZVAppKit::detail {
class ObservationRelay;
}

inline const QString ZVGradientPanelSetTypeAction = QStringLiteral("setType:");
inline const QString ZVGradientPanelReverseAction = QStringLiteral("reverse:");
inline const QString ZVGradientPanelExportAction = QStringLiteral("exportGradient:");

class ZVGradientPanel : public platform::Window, public ZVAppKit::GradientSender {
public:
    static QString nibName() { return QStringLiteral("ZVGradientPanel"); }
    // The panel, made at first use; null (with an error line) when its interface file
    // cannot be loaded.
    static ZVGradientPanel* sharedGradientPanel();
    // Never makes it: wells use this while they are destroyed.
    static ZVGradientPanel* existingSharedGradientPanel();
    // Called once after the panel is loaded; it configures nothing.
    static void configureToolbarForPanel(ZVGradientPanel* panel);

    ZVGradientPanel();
    ~ZVGradientPanel() override;

    // The file is loaded: the export button leaves the panel.
    void awakeFromNib();

    // The previous well stops being observed and is told to deactivate; the new one's
    // gradient is shown and observed.
    void setGradientWell(ZVGradientWellProtocol* well);
    ZVGradientWellProtocol* gradientWell() const { return _gradientWell; }
    // A well destroyed while attached: forgotten without being told anything.
    void wellWentAway(ZVGradientWellProtocol* well);

    // Edits a copy of the gradient; the same object as the one shown changes nothing.
    void setGradient(const std::shared_ptr<ZVGradient>& gradient);
    std::shared_ptr<ZVGradient> gradient() const override { return _gradient; }

    platform::Responder* target() const { return _target; }
    void setTarget(platform::Responder* target) { _target = target; }
    const QString& action() const { return _action; }
    void setAction(const QString& action) { _action = action; }
    bool isContinuous() const { return _continuous; }
    void setContinuous(bool flag) { _continuous = flag; }
    bool isNotifying() const { return _notifying; }

    // The type control's segment becomes the type.
    void setType(QObject* sender);
    // Every offset o becomes 1 - o; the order of the stops stays.
    void reverse(QObject* sender);
    void gradientColorEditorDidChangeGradient(ZVGradientColorEditor& editor);
    void gradientPositionEditorDidChangeGradient(ZVGradientPositionEditor& editor);
    // Sends the action to the target, the panel as the sender (the private _updateTarget).
    void updateTarget();

    // Delete, forward delete and clear remove the selected stop; other keys are kept.
    void keyDown(const platform::Event& event) override;

    // The preset export: a save panel on the panel; the gradient's dictionary written to
    // the chosen ".gradient" file.
    void exportGradient();
    // What the save panel's end does: with the OK code (1), writes the file; false when
    // nothing was written.
    bool gradientSavePanelDidEnd(const QString& path, int returnCode);

    // Outlets, connected by the interface file.
    QPointer<ZVGradientColorEditor> _colorEditor;
    QPointer<ZVGradientPositionEditor> _positionEditor;
    QPointer<platform::SegmentedControl> _segmentCtrl;
    QPointer<platform::Button> _reverseButton;
    QPointer<platform::Button> _saveButton;

protected:
    // Closing lets the well go.
    void closeEvent(QCloseEvent* event) override;

private:
    void observeValue(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change);
    void updateStopDependentControls();
    void redrawEditors();

    bool _continuous = true;
    std::shared_ptr<ZVGradient> _gradient;
    ZVGradientWellProtocol* _gradientWell = nullptr;
    platform::Responder* _target = nullptr;
    QString _action;
    bool _notifying = false;
    std::shared_ptr<ZVAppKit::detail::ObservationRelay> _observer;
    std::shared_ptr<platform::Object> _observedWell;   // the well's observable, while attached
};

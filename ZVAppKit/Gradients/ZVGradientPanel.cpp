/*
 * Ties together the attached well, the panel's own copy of its gradient and the two editors that
 * change that copy in place. An edit runs from an editor or control through updateTarget to the
 * target's action; a change made at the well comes back through observeValue and setGradient. The
 * _notifying flag keeps the answer to the first from being taken for the second. setGradientWell
 * sets neither target nor action: a well sets them after attaching, since the previous well may
 * clear both as it lets go.
 */
#include <ZVAppKit/Gradients/ZVGradientPanel.h>

#include <ZVAppKit/Gradients/ZVGradientColorEditor.h>
#include <ZVAppKit/Gradients/ZVGradientPanelAnchor.h>
#include <ZVAppKit/Gradients/ZVGradientPositionEditor.h>
#include <ZVAppKit/Gradients/detail/ObservationRelay.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/SegmentedControl.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QCloseEvent>
#include <QFileDialog>

#include <mutex>

namespace {

std::mutex g_panelLock;
// Plain pointers, so nothing here is destroyed with the statics at exit. The panel's destructor
// clears g_panel.
ZVGradientPanelAnchor* g_anchor = nullptr;
ZVGradientPanel* g_panel = nullptr;
std::vector<QPointer<QObject>>* g_topLevelObjects = nullptr;

// Only the addresses count: they tag the two registrations, and each removal has to pass the tag
// its addObserver call was given.
const int kWellContext = 0;
const int kStopsContext = 0;

}  // namespace

ZVGradientPanel* ZVGradientPanel::sharedGradientPanel()
{
    // Held while the interface file loads. The mutex is not recursive, so nothing that runs during
    // the load may call this method again.
    std::lock_guard guard(g_panelLock);
    if (g_panel)
        return g_panel;
    if (!g_anchor) {
        // Made once and kept for the life of the process, with what the file made.
        g_anchor = new ZVGradientPanelAnchor();
        g_topLevelObjects = new std::vector<QPointer<QObject>>();
    }
    // A file that loads but leaves the anchor's panel unconnected counts as a failure too. g_panel
    // then stays null, so the next call tries again with the same anchor.
    if (!platform::InterfaceRegistry::shared().loadInterface(nibName(), g_anchor, *g_topLevelObjects)
        || !g_anchor->panel()) {
        ZV_ERROR(QStringLiteral("can't load %1 nib!").arg(nibName()));
        return nullptr;
    }
    g_panel = g_anchor->panel();
    configureToolbarForPanel(g_panel);
    return g_panel;
}

ZVGradientPanel* ZVGradientPanel::existingSharedGradientPanel()
{
    return g_panel;
}

void ZVGradientPanel::configureToolbarForPanel(ZVGradientPanel*) {}

ZVGradientPanel::ZVGradientPanel()
    : platform::Window(platform::Rect(0, 0, 260, 298),
                       platform::TitledWindowMask | platform::ClosableWindowMask | platform::UtilityWindowMask,
                       Qt::Tool),
      _observer(std::make_shared<ZVAppKit::detail::ObservationRelay>(
          [this](QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change) {
              observeValue(keyPath, object, change);
          }))
{
    registerAction(ZVGradientPanelSetTypeAction, [this](QObject* sender) { setType(sender); });
    registerAction(ZVGradientPanelReverseAction, [this](QObject* sender) { reverse(sender); });
    registerAction(ZVGradientPanelExportAction, [this](QObject*) { exportGradient(); });
}

// The relay calls back through a bare this, and both the well's observable and the gradient are
// shared objects that can outlive the panel, so the relay must come off both.
ZVGradientPanel::~ZVGradientPanel()
{
    if (_observedWell)
        _observedWell->removeObserver(_observer.get(), u"gradient", &kWellContext);
    if (_gradient)
        _gradient->removeObserver(_observer.get(), u"colorStops", &kStopsContext);
    if (g_panel == this)
        g_panel = nullptr;
}

void ZVGradientPanel::awakeFromNib()
{
    delete _saveButton.data();   // out of its superview, and nothing else holds it
}

void ZVGradientPanel::setGradientWell(ZVGradientWellProtocol* well)
{
    ZVGradientWellProtocol* previous = _gradientWell;
    if (previous == well)
        return;
    // Observation ends before the previous well is told to let go, so whatever it changes while
    // doing so no longer reaches the panel.
    if (_observedWell) {
        _observedWell->removeObserver(_observer.get(), u"gradient", &kWellContext);
        _observedWell.reset();
    }
    // The previous well is told while the panel holds none, so that its letting go
    // (which may come back here) touches nothing of the new one.
    _gradientWell = nullptr;
    if (previous)
        previous->deactivate();
    _gradientWell = well;
    // With no new well the copy is left alone, and the editors go on showing the last gradient.
    if (well) {
        setGradient(well->gradient());
        // Held by shared pointer, so there is still an object to take the observer off later.
        _observedWell = well->gradientObservable().shared_from_this();
        _observedWell->addObserver(_observer.get(), u"gradient", platform::KeyValueObservingOptionNew, &kWellContext);
    }
}

void ZVGradientPanel::wellWentAway(ZVGradientWellProtocol* well)
{
    if (_gradientWell != well)
        return;
    if (_observedWell) {
        _observedWell->removeObserver(_observer.get(), u"gradient", &kWellContext);
        _observedWell.reset();
    }
    _gradientWell = nullptr;
    // Cleared only if it is this well's own target; a responder set by someone else stays.
    if (_target == &well->gradientTarget())
        _target = nullptr;
}

void ZVGradientPanel::setGradient(const std::shared_ptr<ZVGradient>& gradient)
{
    if (gradient && gradient == _gradient)
        return;
    if (!gradient && !_gradient)
        return;
    if (_gradient)
        _gradient->removeObserver(_observer.get(), u"colorStops", &kStopsContext);
    _gradient = gradient ? platform::copyOf(*gradient) : nullptr;
    if (_gradient)
        _gradient->addObserver(_observer.get(), u"colorStops", platform::KeyValueObservingOptionNew, &kStopsContext);
    // Both editors get the very object the panel holds, so an edit made in one needs only a redraw
    // of the other.
    if (_colorEditor)
        _colorEditor->setGradient(_gradient);
    if (_positionEditor)
        _positionEditor->setGradient(_gradient);
    // The segment index is the type's number, and setType reads it back the same way. Without a
    // gradient segment 0 is selected.
    if (_segmentCtrl)
        _segmentCtrl->segmentedCell()->setSelectedSegment(_gradient ? _gradient->type() : 0);
    if (_segmentCtrl)
        _segmentCtrl->setNeedsDisplay();
    updateStopDependentControls();
}

void ZVGradientPanel::setType(QObject*)
{
    if (!_gradient || !_segmentCtrl)
        return;
    _gradient->setType(_segmentCtrl->selectedSegment());
    if (_positionEditor)
        _positionEditor->setNeedsDisplay();
    updateTarget();
}

void ZVGradientPanel::reverse(QObject*)
{
    if (!_gradient)
        return;
    // The stops are changed in place: offsets 0, 0.3 and 1 become 1, 0.7 and 0, in that sequence.
    for (const auto& stop : _gradient->colorStops())
        stop->setOffset(1 - stop->offset());
    updateTarget();
    redrawEditors();
}

void ZVGradientPanel::gradientColorEditorDidChangeGradient(ZVGradientColorEditor&)
{
    if (_positionEditor)
        _positionEditor->setNeedsDisplay();
    updateTarget();
}

void ZVGradientPanel::gradientPositionEditorDidChangeGradient(ZVGradientPositionEditor&)
{
    // The position editor redraws itself after an edit, so only the other editor is marked here.
    if (_colorEditor)
        _colorEditor->setNeedsDisplay();
    updateTarget();
}

void ZVGradientPanel::updateTarget()
{
    // The target answers within the send: a well sets its gradient, which fires the observation of
    // "gradient". Unless observeValue ignored that, the panel would swap its copy for a new one
    // and hand the editors another object in the middle of a drag.
    _notifying = true;
    if (_target && !_action.isEmpty())
        _target->tryToPerform(_action, this);
    _notifying = false;
}

void ZVGradientPanel::observeValue(QStringView keyPath, platform::Object*, const platform::KeyValueChange& change)
{
    if (_notifying)
        return;
    if (keyPath == u"gradient") {
        setGradient(change.newValue.objectAs<ZVGradient>());
    } else if (keyPath == u"colorStops") {
        updateStopDependentControls();
    }
}

void ZVGradientPanel::updateStopDependentControls()
{
    // The type and the reversal are offered only from two stops up; no gradient counts as too few.
    const bool several = _gradient && _gradient->countOfColorStops() > 1;
    if (_segmentCtrl)
        _segmentCtrl->setEnabled(several);
    if (_reverseButton)
        _reverseButton->setEnabled(several);
}

void ZVGradientPanel::redrawEditors()
{
    if (_colorEditor)
        _colorEditor->setNeedsDisplay();
    if (_positionEditor)
        _positionEditor->setNeedsDisplay();
}

void ZVGradientPanel::keyDown(const platform::Event& event)
{
    const QString& characters = event.characters();
    // A key without characters gives 0, which matches none of the character codes below, so the
    // key code alone decides.
    const char16_t first = characters.isEmpty() ? 0 : characters.at(0).unicode();
    // The platform's delete, forward delete and clear characters, and the keys that
    // stand for them on Linux keyboards.
    const bool deletes = first == 0x7F || first == 0xF728 || first == 0xF73E || event.keyCode() == Qt::Key_Backspace
                         || event.keyCode() == Qt::Key_Delete || event.keyCode() == Qt::Key_Clear;
    if (deletes && _colorEditor)
        _colorEditor->deleteSelectedColorStop();
}

void ZVGradientPanel::closeEvent(QCloseEvent* event)
{
    setGradientWell(nullptr);
    platform::Window::closeEvent(event);
}

void ZVGradientPanel::exportGradient()
{
    auto* dialog = new QFileDialog(this, QString(), platform::Bundle::mainBundle().resourcePath(),
                                   QStringLiteral("Gradients (*.gradient)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("gradient"));
    dialog->selectFile(QStringLiteral("New Gradient.gradient"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not block, so the result arrives here. The file gets the gradient held at
    // this moment, which may differ from the one shown when the dialog opened.
    QObject::connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        gradientSavePanelDidEnd(files.isEmpty() ? QString() : files.front(), result == QDialog::Accepted ? 1 : 0);
    });
    dialog->open();
}

bool ZVGradientPanel::gradientSavePanelDidEnd(const QString& path, int returnCode)
{
    if (returnCode != 1 || path.isEmpty() || !_gradient)
        return false;
    return platform::PropertyListSerialization::writePropertyList(platform::Value(_gradient->dictionary()), path,
                                                                  platform::PropertyListFormat::XML, nullptr);
}

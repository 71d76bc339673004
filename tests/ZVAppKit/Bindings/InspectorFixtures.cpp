/*
 * Gives the inspector tests a key-value model, a window tied to its undo manager, and simulated
 * mouse input. Each setter goes through one store routine that counts the write, registers the
 * undo and announces the change, so bound controls follow edits and undos alike. Mouse helpers
 * send events through the view's own router.
 */
#include "InspectorFixtures.h"

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/KeyValueCoding.h>

namespace tftest {

const platform::ClassInfo& FillSettings::staticClassInfo()
{
    // The key strings must match those the setters pass to store, which reads the old value back
    // by key.
    static const platform::ClassInfo info = platform::ClassBuilder<FillSettings, platform::Object>("FillSettings")
        .property("shadowX", &FillSettings::shadowX, &FillSettings::setShadowX)
        .property("shadowY", &FillSettings::shadowY, &FillSettings::setShadowY)
        .property("shadowEnabled", &FillSettings::shadowEnabled, &FillSettings::setShadowEnabled)
        .property("fill_gradient", &FillSettings::fillGradient, &FillSettings::setFillGradient)
        .build();
    return info;
}

template <class T>
void FillSettings::store(T& field, T value, QStringView key)
{
    // Counts undo and redo as well, since they come back through the setters; tests reset it
    // before measuring.
    ++writes;
    if (m_undo) {
        // Read before the field changes, or undo would restore the new value. With an undo manager
        // set, the object must be owned by a shared_ptr for shared_from_this.
        const platform::Value old = valueForKey(key);
        const QString name = key.toString();
        m_undo->registerUndo(std::static_pointer_cast<FillSettings>(shared_from_this()),
                             [old, name](FillSettings& s) { s.setValueForKey(old, name); });
    }
    changeValueForKey(key, [&] { field = std::move(value); });
}

void FillSettings::setShadowX(double x) { store(m_shadowX, x, u"shadowX"); }
void FillSettings::setShadowY(double y) { store(m_shadowY, y, u"shadowY"); }
void FillSettings::setShadowEnabled(bool flag) { store(m_shadowEnabled, flag, u"shadowEnabled"); }
void FillSettings::setFillGradient(std::shared_ptr<ZVGradient> gradient)
{
    store(m_gradient, std::move(gradient), u"fill_gradient");
}

DocumentWindow::DocumentWindow(std::shared_ptr<platform::UndoManager> undo)
    : platform::Window(platform::Rect(100, 100, 300, 240), platform::TitledWindowMask), m_undo(std::move(undo))
{
    resize(300, 240);
}

bool sendMouse(platform::View& view, platform::EventType type, platform::Point point, std::uint64_t flags,
               int clickCount)
{
    const QPointF local = view.convertPointToWidget(point);
    QWidget* window = view.window();
    // Events carry window coordinates, so a child view's point is mapped up: in an unflipped view
    // 84 high, (62, 62) is first (62, 22) from the top.
    const QPointF inWindow = window == &view ? local : QPointF(view.mapTo(window, QPointF(local)));
    return view.eventRouter().dispatch(platform::Event::mouseEvent(
        type, platform::Point(inWindow.x(), inWindow.y()), flags, platform::Event::currentTimestamp(), window,
        clickCount));
}

void dragThrough(platform::View& view, const std::vector<platform::Point>& points, std::uint64_t flags)
{
    if (points.empty())
        return;
    sendMouse(view, platform::EventType::LeftMouseDown, points.front(), flags);
    // Starts at 1 because the press used the first point; a single point gives a plain click.
    for (std::size_t i = 1; i < points.size(); ++i)
        sendMouse(view, platform::EventType::LeftMouseDragged, points[i], flags);
    sendMouse(view, platform::EventType::LeftMouseUp, points.back(), flags);
}

int undoSteps(platform::UndoManager& undo)
{
    int steps = 0;
    // The cap ends the loop if undoing never empties the stack.
    while (undo.canUndo() && steps < 1000) {
        undo.undo();
        ++steps;
    }
    // Redoes exactly as many steps, putting the model's values back.
    for (int i = 0; i < steps; ++i)
        undo.redo();
    return steps;
}

std::shared_ptr<ZVGradient> twoStopGradient(double r0, double r1)
{
    // Blue differs between the stops, so they stay distinct even when r0 equals r1; (1, 0) runs
    // from red to blue.
    return ZVGradient::gradientWithStartingColor(platform::Color::colorWithCalibratedRed(r0, 0, 0),
                                                 platform::Color::colorWithCalibratedRed(r1, 0, 1));
}

}  // namespace tftest

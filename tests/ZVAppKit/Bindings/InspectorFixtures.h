#pragma once

// What the inspector tests bind the kit's controls to: an element's fill and shadow
// settings whose every change registers its undo and is counted, a window that names
// the document's undo manager, and synthetic mouse events in a view's coordinates.

#include <Platform/Core/Object.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/Core/Value.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Views/View.h>
#include <Platform/UI/Windows/Window.h>

#include <memory>

class ZVGradient;

namespace tftest {

class FillSettings : public platform::Object {
public:
    explicit FillSettings(std::shared_ptr<platform::UndoManager> undo = nullptr) : m_undo(std::move(undo)) {}

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    double shadowX() const { return m_shadowX; }
    void setShadowX(double x);
    double shadowY() const { return m_shadowY; }
    void setShadowY(double y);
    bool shadowEnabled() const { return m_shadowEnabled; }
    void setShadowEnabled(bool flag);
    std::shared_ptr<ZVGradient> fillGradient() const { return m_gradient; }
    void setFillGradient(std::shared_ptr<ZVGradient> gradient);

    int writes = 0;

private:
    template <class T>
    void store(T& field, T value, QStringView key);

    std::shared_ptr<platform::UndoManager> m_undo;
    double m_shadowX = 0;
    double m_shadowY = 0;
    bool m_shadowEnabled = true;
    std::shared_ptr<ZVGradient> m_gradient;
};

// A document window: its views' gestures group this undo manager.
class DocumentWindow : public platform::Window {
public:
    explicit DocumentWindow(std::shared_ptr<platform::UndoManager> undo);
    platform::UndoManager* undoManager() const override { return m_undo.get(); }

private:
    std::shared_ptr<platform::UndoManager> m_undo;
};

// Dispatches a mouse event at a point of the view's own coordinates (y up unless the
// view is flipped).
bool sendMouse(platform::View& view, platform::EventType type, platform::Point point, std::uint64_t flags = 0,
               int clickCount = 1);
// A press, moves through the points, and a release at the last one.
void dragThrough(platform::View& view, const std::vector<platform::Point>& points, std::uint64_t flags = 0);

// Undo steps the manager holds (undone one by one, then redone again).
int undoSteps(platform::UndoManager& undo);

std::shared_ptr<ZVGradient> twoStopGradient(double r0, double r1);

}  // namespace tftest

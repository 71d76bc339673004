#pragma once

// The colour-stop strip of the gradient panel: the gradient drawn left to right in a
// bar, one marker per stop below it, and an attached colour well that shows and sets
// the colour of the selected stop. Dragging a marker moves its stop (Option: a new copy
// of it); dragging it off the strip and releasing there removes it, unless it is the
// last one; a double click below the bar adds a stop with the well's colour. Stops
// stay in the order they were added. Every change goes to the panel (its delegate).
//
// Not flipped: y up.

#include <Platform/UI/Controls/ColorWell.h>
#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Views/View.h>

#include <QPointer>

#include <cstddef>
#include <limits>
#include <memory>

class ZVColorStop;
class ZVGradient;
class ZVGradientPanel;

namespace platform {
class ColorWell;
}

inline const QString ZVGradientColorEditorSetColorAction = QStringLiteral("setColor:");

class ZVGradientColorEditor : public platform::View, public platform::DragSessionClient {
public:
    static constexpr std::size_t NotFound = std::numeric_limits<std::size_t>::max();

    explicit ZVGradientColorEditor(QWidget* parent = nullptr);

    ZVGradientPanel* delegate() const { return _delegate; }
    void setDelegate(ZVGradientPanel* delegate) { _delegate = delegate; }
    platform::ColorWell* colorWell() const { return _colorWell; }
    // The well's action becomes this editor's setColor.
    void setColorWell(platform::ColorWell* well);

    const std::shared_ptr<ZVGradient>& gradient() const { return _gradient; }
    // For another object: shows its first stop's colour in the well, selects stop 0
    // and redraws.
    void setGradient(std::shared_ptr<ZVGradient> gradient);
    std::size_t selectedColorStop() const { return _selectedColorStop; }
    bool isDraggedOff() const { return _draggedOff; }

    bool isFlipped() const override { return false; }
    // The marker column of a stop below the bar.
    platform::Rect rectForColorStop(const ZVColorStop& stop) const;
    void drawColorStop(const ZVColorStop& stop, bool selected) const;
    void drawRect(const platform::Rect& dirtyRect) override;
    // The first stop whose marker holds the point; NotFound for none.
    std::size_t colorStopAtPoint(platform::Point point) const;
    // The offset (0..1) under the point; notes whether the point has left the strip
    // above or below.
    float offsetAtPoint(platform::Point point);
    void processEvent(const platform::Event& event);
    void mouseDown(const platform::Event& event) override;
    // Nothing for the last stop or without a valid selection.
    void deleteSelectedColorStop();
    // The colour of the sender (the colour well) for the selected stop.
    void setColor(QObject* sender);

protected:
    void dragSessionBegan(const platform::Event& press) override { processEvent(press); }
    void dragSessionMoved(const platform::Event& event) override { processEvent(event); }
    void dragSessionEnded(const platform::Event& release) override;
    void dragSessionCancelled() override;

private:
    void changed();
    void showSelectedColorInWell();

    ZVGradientPanel* _delegate = nullptr;
    QPointer<platform::ColorWell> _colorWell;
    std::shared_ptr<ZVGradient> _gradient;
    std::size_t _selectedColorStop = NotFound;
    bool _draggedOff = false;
};

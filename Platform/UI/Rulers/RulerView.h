#pragma once

// The platform's ruler: a strip along the top (horizontal) or the left (vertical) of a
// scroll view's document, in the scroll view's viewport margins. It draws its hash
// marks and labels, then its markers, in flipped coordinates (y down): 0 is its outer
// edge and the rule thickness the edge next to the document. Markers can be dragged
// along it (and off it when removable).
//
// Units are registered process-wide by name with their points per unit and the cycles
// by which marks grow (step up) and subdivide (step down); a ruler measures in one of
// them. The four standard units are registered from the start.
//
// Main thread only.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/DragSessionClient.h>
#include <Platform/UI/Views/View.h>

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class RulerMarker;
class ScrollView;

enum class RulerOrientation : int { Horizontal = 0, Vertical = 1 };

class RulerView : public View {
public:
    struct Unit {
        QString name;
        QString abbreviation;
        double pointsPerUnit = 0;
        std::vector<double> stepUpCycle;
        std::vector<double> stepDownCycle;
    };
    // Registers (or replaces) a unit. Refused (false, nothing stored) for a factor that
    // is not a positive number, an empty cycle, a step-up factor not above 1 or a
    // step-down factor not between 0 and 1: marks could then never reach their spacing.
    static bool registerUnitWithName(const QString& name, const QString& abbreviation, double pointsPerUnit,
                                     const std::vector<double>& stepUpCycle, const std::vector<double>& stepDownCycle);
    static std::optional<Unit> unitNamed(const QString& name);

    RulerView(ScrollView* scrollView, RulerOrientation orientation);
    ~RulerView() override;

    ScrollView* scrollView() const { return m_scrollView; }
    RulerOrientation orientation() const { return m_orientation; }
    bool isHorizontal() const { return m_orientation == RulerOrientation::Horizontal; }
    // The view measured: the one set, else the scroll view's document view.
    QWidget* clientView() const;
    void setClientView(QWidget* client) { m_client = client; update(); }

    // A registered unit's name; an unknown name is refused (false).
    const QString& measurementUnits() const { return m_units; }
    bool setMeasurementUnits(const QString& name);
    // Where 0 lies, in the client's coordinates, from the client's origin.
    double originOffset() const { return m_originOffset; }
    void setOriginOffset(double offset);

    double ruleThickness() const { return m_ruleThickness; }
    void setRuleThickness(double thickness);
    double reservedThicknessForMarkers() const { return m_markerThickness; }
    void setReservedThicknessForMarkers(double thickness);
    virtual double reservedThicknessForAccessoryView() const { return m_accessoryThickness; }
    void setReservedThicknessForAccessoryView(double thickness);
    // The room the ruler takes across: rule, markers and accessory.
    virtual double requiredThickness() const;

    const std::vector<std::shared_ptr<RulerMarker>>& markers() const { return m_markers; }
    virtual void setMarkers(std::vector<std::shared_ptr<RulerMarker>> markers);
    void addMarker(std::shared_ptr<RulerMarker> marker);
    void removeMarker(const RulerMarker* marker);

    // The client's zoom or origin changed: the marks are recomputed at the next draw.
    virtual void invalidateHashMarks();

    // ---- Drawing, in the ruler's coordinates
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    virtual void drawHashMarksAndLabelsInRect(const Rect& rect);
    virtual void drawMarkersInRect(const Rect& rect);
    // Whether the rect meets the part being drawn now (always, outside a draw).
    bool needsToDrawRect(const Rect& rect) const;

    // ---- Between the client's coordinates and the ruler's
    Point convertPointFromClient(Point clientPoint) const;
    Point convertPointToClient(Point rulerPoint) const;
    // A position along the ruler for a location in the client (and back).
    double rulerPositionForClientLocation(double location) const;
    double clientLocationForRulerPosition(double position) const;

    // ---- Input: a press on a movable marker drags it; any other press goes to a
    // client that answers RulerClient, or passes on.
    void mouseDown(const Event& event) override;
    // Drags a new marker from the press; dropped on the ruler, it stays when the
    // client agrees (RulerClient) and the client hears that it was added.
    void trackMarker(std::shared_ptr<RulerMarker> marker, const Event& press);

private:
    class MarkerDrag;

    ScrollView* m_scrollView;
    RulerOrientation m_orientation;
    QPointer<QWidget> m_client;
    QString m_units = QStringLiteral("Inches");
    double m_originOffset = 0;
    double m_ruleThickness = 16;
    double m_markerThickness = 0;
    double m_accessoryThickness = 0;
    std::vector<std::shared_ptr<RulerMarker>> m_markers;
    std::optional<Rect> m_drawing;   // the dirty rect during a draw
    std::unique_ptr<MarkerDrag> m_markerDrag;
};

}  // namespace platform

/*
 * Implements the ruler strip: the shared table of units, the drawing, the conversion between
 * client and ruler coordinates, and the dragging of markers. Markers keep client locations, so
 * drawing, hit testing and dragging go through the same conversion pair. A press builds a
 * MarkerDrag, which the ruler owns and a DragSession drives from began through moved to ended or
 * cancelled. Changes of thickness go back to the scroll view, which tiles again to make room.
 */
#include <Platform/UI/Rulers/RulerView.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Rulers/RulerClient.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <QHash>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One table for the process, filled with the standard units at the first call. Nothing locks it,
// which relies on use from the main thread.
QHash<QString, RulerView::Unit>& units()
{
    // The four units the platform knows from the start.
    static QHash<QString, RulerView::Unit> table = [] {
        QHash<QString, RulerView::Unit> t;
        t.insert(QStringLiteral("Inches"), {QStringLiteral("Inches"), QStringLiteral("in"), 72, {2}, {0.5}});
        t.insert(QStringLiteral("Centimeters"),
                 {QStringLiteral("Centimeters"), QStringLiteral("cm"), 72 / 2.54, {2}, {0.5, 0.2}});
        t.insert(QStringLiteral("Points"), {QStringLiteral("Points"), QStringLiteral("pt"), 1, {10}, {0.5}});
        t.insert(QStringLiteral("Picas"), {QStringLiteral("Picas"), QStringLiteral("pc"), 12, {10}, {0.5}});
        return t;
    }();
    return table;
}

}  // namespace

bool RulerView::registerUnitWithName(const QString& name, const QString& abbreviation, double pointsPerUnit,
                                     const std::vector<double>& stepUpCycle, const std::vector<double>& stepDownCycle)
{
    if (name.isEmpty() || !std::isfinite(pointsPerUnit) || pointsPerUnit <= 0 || stepUpCycle.empty()
        || stepDownCycle.empty())
        return false;
    for (double up : stepUpCycle)
        if (!std::isfinite(up) || up <= 1)
            return false;
    for (double down : stepDownCycle)
        if (!std::isfinite(down) || down <= 0 || down >= 1)
            return false;
    // An entry of the same name is replaced. Rulers keep just the name, so they meet the new
    // values at their next lookup.
    units().insert(name, Unit{name, abbreviation, pointsPerUnit, stepUpCycle, stepDownCycle});
    return true;
}

std::optional<RulerView::Unit> RulerView::unitNamed(const QString& name)
{
    const auto it = units().constFind(name);
    if (it == units().constEnd())
        return std::nullopt;
    return it.value();
}

// Drags a marker along the ruler; a removable one dragged well away from the ruler is
// removed at the release. A new marker (trackMarker) stands on the ruler while it is
// dragged and stays only when it is dropped on the ruler and the client takes it.
class RulerView::MarkerDrag : public DragSessionClient {
public:
    MarkerDrag(RulerView& ruler, std::shared_ptr<RulerMarker> marker, bool isNew = false)
        : m_ruler(ruler), m_marker(std::move(marker)), m_new(isNew)
    {
    }

    void dragSessionBegan(const Event& press) override
    {
        m_startLocation = m_marker->markerLocation();
        // The distance from the marker to the press is kept so that the marker does not jump under
        // the pointer: pressed at 103 with the marker at 100, the grab is 3, and a move to 150
        // puts it at 147.
        m_grab = along(press) - m_ruler.rulerPositionForClientLocation(m_startLocation);
        // The marker has to be in the ruler's list from here on, or it would not be drawn while it
        // is dragged.
        if (m_new)
            m_ruler.addMarker(m_marker);
    }
    void dragSessionMoved(const Event& event) override
    {
        m_marker->setMarkerLocation(m_ruler.clientLocationForRulerPosition(along(event) - m_grab));
        m_ruler.update();
    }
    void dragSessionEnded(const Event& release) override
    {
        // The release position is applied first, so the client asked below sees the location of
        // the drop and not that of the last move.
        dragSessionMoved(release);
        if (m_new) {
            RulerClient* client = dynamic_cast<RulerClient*>(m_ruler.clientView());
            // The client is not asked about a marker dropped away from the ruler. A client view
            // that is no RulerClient has no say, and the marker stays.
            const bool kept = !awayFromRuler(release) && (!client || client->rulerViewShouldAddMarker(&m_ruler, m_marker.get()));
            if (!kept)
                m_ruler.removeMarker(m_marker.get());
            else if (client)
                client->rulerViewDidAddMarker(&m_ruler, m_marker.get());
        } else if (m_marker->isRemovable() && awayFromRuler(release)) {
            // The drag holds its own share of the marker, so the marker outlives its removal from
            // the ruler's list.
            m_ruler.removeMarker(m_marker.get());
        }
        m_ruler.update();
    }
    void dragSessionCancelled() override
    {
        if (m_new)
            m_ruler.removeMarker(m_marker.get());
        // The location is restored for a new marker too, since whoever passed it in may still hold
        // it.
        m_marker->setMarkerLocation(m_startLocation);
        m_ruler.update();
    }

private:
    Point location(const Event& e) const { return m_ruler.convertPointFromView(e.locationInWindow(), nullptr); }
    double along(const Event& e) const { return m_ruler.isHorizontal() ? location(e).x : location(e).y; }
    bool awayFromRuler(const Event& e) const
    {
        const Point p = location(e);
        const double across = m_ruler.isHorizontal() ? p.y : p.x;
        // Only the distance across counts, so sliding past the ruler's ends does not remove a
        // marker. With a required thickness of 26, positions from -16 to 42 are still on the
        // ruler.
        return across < -16 || across > m_ruler.requiredThickness() + 16;
    }

    RulerView& m_ruler;
    std::shared_ptr<RulerMarker> m_marker;
    bool m_new;
    double m_startLocation = 0;
    double m_grab = 0;
};

RulerView::RulerView(ScrollView* scrollView, RulerOrientation orientation)
    : View(scrollView), m_scrollView(scrollView), m_orientation(orientation)
{
}

RulerView::~RulerView()
{
    // The drag refers to this ruler, so it goes first, while the markers and the other members
    // still exist. MarkerDrag is complete only in this file, which is why the destructor is
    // defined here.
    m_markerDrag.reset();
}

QWidget* RulerView::clientView() const
{
    // The pointer becomes null when the client is deleted, and the ruler then measures the
    // document view again.
    if (m_client)
        return m_client;
    return m_scrollView ? m_scrollView->documentView() : nullptr;
}

bool RulerView::setMeasurementUnits(const QString& name)
{
    if (!units().contains(name))
        return false;
    m_units = name;
    invalidateHashMarks();
    return true;
}

void RulerView::setOriginOffset(double offset)
{
    m_originOffset = offset;
    invalidateHashMarks();
}

void RulerView::setRuleThickness(double thickness)
{
    m_ruleThickness = std::max(0.0, thickness);
    // The thickness is part of requiredThickness(), so the scroll view must tile again to give the
    // ruler its new room.
    if (m_scrollView)
        m_scrollView->tile();
    update();
}

void RulerView::setReservedThicknessForMarkers(double thickness)
{
    m_markerThickness = std::max(0.0, thickness);
    if (m_scrollView)
        m_scrollView->tile();
    update();
}

void RulerView::setReservedThicknessForAccessoryView(double thickness)
{
    m_accessoryThickness = std::max(0.0, thickness);
    if (m_scrollView)
        m_scrollView->tile();
    update();
}

double RulerView::requiredThickness() const
{
    // The accessory part goes through the virtual getter, so a subclass's override counts here and
    // not the stored value.
    return m_ruleThickness + m_markerThickness + reservedThicknessForAccessoryView();
}

void RulerView::setMarkers(std::vector<std::shared_ptr<RulerMarker>> markers)
{
    // The entries must not be null: unlike addMarker(), this does not filter them, and drawing and
    // mouseDown() dereference each one.
    m_markers = std::move(markers);
    update();
}

void RulerView::addMarker(std::shared_ptr<RulerMarker> marker)
{
    if (marker)
        m_markers.push_back(std::move(marker));
    update();
}

void RulerView::removeMarker(const RulerMarker* marker)
{
    std::erase_if(m_markers, [marker](const std::shared_ptr<RulerMarker>& m) { return m.get() == marker; });
    update();
}

void RulerView::invalidateHashMarks()
{
    update();
}

void RulerView::drawRect(const Rect& dirtyRect)
{
    // Set for the length of the draw so that needsToDrawRect() can answer for the dirty part;
    // marks come first and markers are painted over them.
    m_drawing = dirtyRect;
    drawHashMarksAndLabelsInRect(dirtyRect);
    drawMarkersInRect(dirtyRect);
    m_drawing.reset();
}

void RulerView::drawHashMarksAndLabelsInRect(const Rect& rect)
{
    // The plain platform ruler: a light strip with a line along the document's edge.
    setFillColor(Color::colorWithCalibratedWhite(0.93));
    BezierPath::fillRect(rect);
    setStrokeColor(Color::colorWithCalibratedWhite(0.6));
    // Half a point inside the edge: for a rule of 16 the line is centred on 15.5, so a width of
    // one point covers 15 to 16.
    const double t = m_ruleThickness - 0.5;
    if (isHorizontal())
        BezierPath::strokeLineFromPoint(Point(rect.minX(), t), Point(rect.maxX(), t));
    else
        BezierPath::strokeLineFromPoint(Point(t, rect.minY()), Point(t, rect.maxY()));
}

void RulerView::drawMarkersInRect(const Rect& rect)
{
    for (const std::shared_ptr<RulerMarker>& marker : m_markers)
        marker->drawRect(rect);
}

bool RulerView::needsToDrawRect(const Rect& rect) const
{
    return !m_drawing || m_drawing->intersects(rect);
}

// ---- Coordinates

Point RulerView::convertPointFromClient(Point clientPoint) const
{
    QWidget* client = clientView();
    if (!client)
        return clientPoint;
    // Client and ruler are separate widgets, so the point goes from document to widget coordinates
    // (zoom and flipping), then through global ones into the ruler. convertPointToClient() takes
    // the same steps backwards.
    const QPointF widget = ScrollView::documentPointToWidget(client, clientPoint);
    const QPointF here = mapFromGlobal(client->mapToGlobal(widget));
    return Point(here.x(), here.y());
}

Point RulerView::convertPointToClient(Point rulerPoint) const
{
    QWidget* client = clientView();
    if (!client)
        return rulerPoint;
    const QPointF widget = client->mapFromGlobal(mapToGlobal(QPointF(rulerPoint.x, rulerPoint.y)));
    return ScrollView::widgetPointToDocument(client, widget);
}

double RulerView::rulerPositionForClientLocation(double location) const
{
    // The coordinate across can be 0, because the conversion scales and shifts each axis by
    // itself.
    const Point p = convertPointFromClient(isHorizontal() ? Point(location, 0) : Point(0, location));
    return isHorizontal() ? p.x : p.y;
}

double RulerView::clientLocationForRulerPosition(double position) const
{
    const Point p = convertPointToClient(isHorizontal() ? Point(position, 0) : Point(0, position));
    return isHorizontal() ? p.x : p.y;
}

// ---- Input

void RulerView::mouseDown(const Event& event)
{
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // Backwards, because later markers are drawn on top and should be hit first. One that is not
    // movable is passed over, so the press can reach a marker beneath it or the client.
    for (auto it = m_markers.rbegin(); it != m_markers.rend(); ++it) {
        const std::shared_ptr<RulerMarker>& marker = *it;
        if (marker->isMovable() && marker->imageRectInRuler().contains(p)) {
            // The running session refers to the drag object that the next line replaces, so it has
            // to be cancelled while that object still exists.
            if (dragSession() && dragSession()->isTracking())
                dragSession()->cancel();
            m_markerDrag = std::make_unique<MarkerDrag>(*this, marker);
            beginDragSession(std::make_shared<DragSession>(*m_markerDrag, nullptr), event);
            return;
        }
    }
    if (RulerClient* client = dynamic_cast<RulerClient*>(clientView())) {
        client->rulerViewHandleMouseDown(this, event);
        return;
    }
    View::mouseDown(event);
}

void RulerView::trackMarker(std::shared_ptr<RulerMarker> marker, const Event& press)
{
    if (!marker)
        return;
    if (dragSession() && dragSession()->isTracking())
        dragSession()->cancel();
    // The client's edits of the drag (a tab stop added at the drop) are one undo step
    // with what the press changed.
    const Responder* client = dynamic_cast<const Responder*>(clientView());
    // The marker is not on the ruler yet; dragSessionBegan() adds it, and a cancelled drag takes
    // it off again.
    m_markerDrag = std::make_unique<MarkerDrag>(*this, std::move(marker), true);
    beginDragSession(std::make_shared<DragSession>(*m_markerDrag, client ? client->undoManager() : nullptr), press);
}

}  // namespace platform

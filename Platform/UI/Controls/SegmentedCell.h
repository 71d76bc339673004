#pragma once

// The cell of segmented controls: a row of segments, each with a label (or an image),
// a width (0: an equal share of what the fixed ones leave) and selected and enabled
// flags. Selecting one segment deselects the others unless any number may be selected.

#include <Platform/UI/Controls/Cell.h>

#include <vector>

namespace platform {

class SegmentedCell : public Cell {
public:
    enum class TrackingMode : int { SelectOne = 0, SelectAny = 1, Momentary = 2 };

    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    void setImage(std::shared_ptr<Image> image, int segment);
    std::shared_ptr<Image> imageForSegment(int segment) const;
    void setWidth(double width, int segment);
    double widthForSegment(int segment) const;
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    using Cell::setEnabled;
    // The first selected segment; -1 for none.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    TrackingMode trackingMode() const { return m_trackingMode; }
    void setTrackingMode(TrackingMode mode) { m_trackingMode = mode; }

    // Where each segment lies within the drawing rectangle of the frame.
    Rect rectForSegment(int segment, const Rect& frame) const;
    // -1 outside every segment.
    int segmentAtPoint(Point point, const Rect& frame) const;

    // The frame less its outline.
    Rect drawingRectForBounds(const Rect& bounds) const override;
    // The segments: a darker fill under selected ones, the labels, separators and the
    // rounded outline.
    void drawWithFrame(const Rect& frame, QWidget* view) override;

private:
    struct Segment {
        QString label;
        std::shared_ptr<Image> image;
        double width = 0;
        bool selected = false;
        bool enabled = true;
    };
    bool valid(int segment) const { return segment >= 0 && segment < segmentCount(); }

    std::vector<Segment> m_segments;
    TrackingMode m_trackingMode = TrackingMode::SelectOne;
};

}  // namespace platform

#pragma once

// A text container whose line fragments are cut out of an outline (a ZVBezierPath in
// container coordinates) with a margin kept free above, below and, through the line
// fragment padding, on both sides of the text. One fragment per line: from the
// leftmost to the rightmost crossing of the line's top and bottom edges with the
// outline (holes included); a line too narrow there is tried again 2 points lower.
// An outline that is not convex may reach into the line between those two edges (the
// inner points of a burst, a cloud's scallops): there the fragment is also kept clear of
// every piece of outline inside the line's band, the widest free stretch inside the
// outline being kept (a hole, like the two edges, does not split a line); a centred
// line keeps its centre. Convex outlines never reach in, so their fragments are exactly
// those of the two edges.
//
// Main thread, like the rest of the text system.

#include <Platform/Text/TextContainer.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ZVBezierPath;

class ZVShapeTextContainer : public platform::TextContainer {
public:
    // The line fragment padding starts as the margin (zero).
    explicit ZVShapeTextContainer(platform::Size containerSize);
    ~ZVShapeTextContainer() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Called by the vertical layout manager before each layout pass.
    virtual void layoutWillStart();
    // The centre of the shape's bounds; half the container size without a shape.
    platform::Point containerCenter() const;

    float margin() const { return _margin; }
    void setMargin(float margin);
    // The container keeps its own copy; the container size becomes the far corner of
    // the shape's bounds.
    const std::shared_ptr<ZVBezierPath>& shape() const { return _shape; }
    void setShape(const std::shared_ptr<ZVBezierPath>& shape);

    // Changes within 0.01 of the current size are ignored.
    void setContainerSize(platform::Size size) override;
    bool isSimpleRectangularTextContainer() const override;
    bool shapeContainsPoint(platform::Point point) const;

    platform::Rect lineFragmentRectForProposedRect(platform::Rect proposedRect, std::uint64_t characterIndex,
                                                   platform::WritingDirection baseWritingDirection,
                                                   platform::Rect* remainingRect) override;
    platform::Rect lineFragmentRectForProposedRect(platform::Rect proposedRect, platform::LineSweepDirection sweepDirection,
                                                   platform::LineMovementDirection movementDirection,
                                                   platform::Rect* remainingRect) override;

private:
    // Where a scan line lies inside the outline (single precision; none: left above right).
    struct Span {
        float left = 3.4028235e38f;
        float right = -3.4028235e38f;
    };
    struct ScanLine {
        double y, minX, maxX;
        bool operator==(const ScanLine&) const = default;
    };
    struct ScanLineHash {
        std::size_t operator()(const ScanLine& line) const noexcept
        {
            const std::hash<double> h;
            return h(line.y) ^ (h(line.minX) * 31) ^ (h(line.maxX) * 1009);
        }
    };
    Span spanOfLine(double y, double minX, double maxX) const;
    // The widest stretch of [left, right] that no piece of the outline crosses between
    // the heights y0 and y1 and that lies inside the outline; none when there is none.
    // Centred: the free stretch round the centre of [left, right], made even about it.
    Span clearSpanOfBand(double y0, double y1, float left, float right, bool centred) const;
    // Whether the paragraph of the character is centred.
    bool centresLineAtIndex(std::uint64_t characterIndex) const;
    // The outline's pieces as straight edges and whether it is convex, made on first use.
    void ensureEdges() const;
    // Even-odd over the edges of the rings that are not holes.
    bool insideOuterEdges(platform::Point p) const;

    platform::Rect _previousResult;
    float _margin = 0;
    std::shared_ptr<ZVBezierPath> _shape;
    // The spans found on the current shape: every layout pass (and every repeat of the
    // vertical search) asks for the same scan lines again.
    mutable std::unordered_map<ScanLine, Span, ScanLineHash> _spans;
    struct Edge {
        platform::Point from, to;
        bool hole;   // of a ring inside another one
    };
    mutable std::vector<Edge> _edges;
    mutable bool _edgesMade = false;
    mutable bool _convex = false;
};

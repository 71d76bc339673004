#pragma once

// A text container: the area a layout manager lays lines into, in container
// coordinates (points, y growing downward from the container's top). For each line the
// layout manager proposes a rect and the container answers the line fragment rect it
// gives (narrowed, moved down, or the zero rect to refuse the line). The base class is
// the plain rectangle of its size; subclasses answer other shapes.
//
// A container belongs to one layout manager, which owns it; the container knows it
// weakly. Made with std::make_shared.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Text/ParagraphStyle.h>

#include <cstdint>
#include <memory>

namespace platform {

class LayoutManager;

enum LineSweepDirection : std::uint32_t {
    NSLineSweepLeft = 0,
    NSLineSweepRight = 1,
    NSLineSweepDown = 2,
    NSLineSweepUp = 3,
};

enum LineMovementDirection : std::uint32_t {
    NSLineMovesLeft = 0,
    NSLineMovesRight = 1,
    NSLineMovesDown = 2,
    NSLineMovesUp = 3,
    NSLineDoesntMove = 4,
};

class TextContainer : public Object {
public:
    // The platform's padding at each end of a line fragment.
    static constexpr double DefaultLineFragmentPadding = 5.0;

    explicit TextContainer(Size containerSize = Size(10000000, 10000000));
    ~TextContainer() override = default;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    Size containerSize() const { return m_size; }
    // Tells the layout manager that the geometry changed.
    virtual void setContainerSize(Size size);

    // Space kept free at both ends of each line fragment.
    double lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(double padding);

    // Kept for the text view that may show the container; the layout does not use them.
    bool widthTracksTextView() const { return m_widthTracksTextView; }
    void setWidthTracksTextView(bool tracks) { m_widthTracksTextView = tracks; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setHeightTracksTextView(bool tracks) { m_heightTracksTextView = tracks; }

    // The layout manager that owns the container (null when none).
    std::shared_ptr<LayoutManager> layoutManager() const { return m_layoutManager.lock(); }
    // Called by the layout manager when it takes or lets go of the container.
    void setLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager) { m_layoutManager = layoutManager; }
    // Puts `layoutManager` in place of the container's layout manager: it takes over the
    // old one's containers (in order) and its text storage.
    void replaceLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager);

    // Whether every fragment is the proposed rect cut to the container's rectangle.
    virtual bool isSimpleRectangularTextContainer() const { return true; }
    virtual bool containsPoint(Point point) const;

    // The line fragment for a proposed line. The base asks the sweep form below; the
    // remaining rect is where a further fragment of the same line could go (the layout
    // uses one fragment per line and does not ask for it again).
    virtual Rect lineFragmentRectForProposedRect(Rect proposedRect, std::uint64_t characterIndex,
                                                 WritingDirection baseWritingDirection, Rect* remainingRect);
    // The proposed rect cut to the container's width; the zero rect when the line's
    // bottom lies below the container or nothing of its width is left.
    virtual Rect lineFragmentRectForProposedRect(Rect proposedRect, LineSweepDirection sweepDirection,
                                                 LineMovementDirection movementDirection, Rect* remainingRect);

protected:
    void notifyGeometryChanged();

private:
    Size m_size;
    double m_lineFragmentPadding = DefaultLineFragmentPadding;
    bool m_widthTracksTextView = false;
    bool m_heightTracksTextView = false;
    std::weak_ptr<LayoutManager> m_layoutManager;
};

}  // namespace platform

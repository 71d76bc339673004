/*
 * Passes each step of a drag on to the document view. destination() looks that view up again at
 * every step, so nothing is cached and a newly set document view receives the next call. Where a
 * request may go unanswered, the empty answer is turned into a definite one here, so callers
 * always get a value.
 */
#include <ZVAppKit/Scrolling/ZVDropForwarderScrollView.h>

ZVDropForwarderScrollView::ZVDropForwarderScrollView(QWidget* parent) : platform::ScrollView(parent)
{
    // Accepting drops is a flag of each QWidget, and the viewport is a widget of its own, so both
    // are set.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

platform::DraggingDestination* ZVDropForwarderScrollView::destination() const
{
    // A cross-cast from QWidget: null when the document view does not implement
    // DraggingDestination, which every caller checks.
    return dynamic_cast<platform::DraggingDestination*>(documentView());
}

std::optional<std::uint64_t> ZVDropForwarderScrollView::draggingEntered(const platform::DraggingInfo& info)
{
    platform::DraggingDestination* d = destination();
    // No destination and a destination that returns no value both end as DragOperationNone.
    return (d ? d->draggingEntered(info) : std::nullopt).value_or(platform::DragOperationNone);
}

std::optional<std::uint64_t> ZVDropForwarderScrollView::draggingUpdated(const platform::DraggingInfo& info)
{
    platform::DraggingDestination* d = destination();
    return (d ? d->draggingUpdated(info) : std::nullopt).value_or(platform::DragOperationNone);
}

bool ZVDropForwarderScrollView::draggingExited(const platform::DraggingInfo* info)
{
    if (platform::DraggingDestination* d = destination())
        d->draggingExited(info);
    // True is returned whether or not a destination was told; its own result is not used.
    return true;
}

std::optional<bool> ZVDropForwarderScrollView::prepareForDragOperation(const platform::DraggingInfo& info)
{
    platform::DraggingDestination* d = destination();
    return (d ? d->prepareForDragOperation(info) : std::nullopt).value_or(false);
}

std::optional<bool> ZVDropForwarderScrollView::performDragOperation(const platform::DraggingInfo& info)
{
    platform::DraggingDestination* d = destination();
    return (d ? d->performDragOperation(info) : std::nullopt).value_or(false);
}

bool ZVDropForwarderScrollView::concludeDragOperation(const platform::DraggingInfo& info)
{
    if (platform::DraggingDestination* d = destination())
        d->concludeDragOperation(info);
    return true;
}

bool ZVDropForwarderScrollView::draggingEnded(const platform::DraggingInfo& info)
{
    if (platform::DraggingDestination* d = destination())
        d->draggingEnded(info);
    return true;
}

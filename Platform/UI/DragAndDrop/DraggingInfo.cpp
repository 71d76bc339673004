/*
 * Carries a drag's data, place and allowed operations to a drop target, and translates between
 * Qt's drop actions and the platform's operation bits. The data is held by plain pointer, so it
 * must outlive the object.
 */
#include <Platform/UI/DragAndDrop/DraggingInfo.h>

#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QMimeData>

namespace platform {

DraggingInfo::DraggingInfo(const QMimeData* data, Point locationInWindow, std::uint64_t sourceOperationMask,
                           QWidget* window)
    : m_data(data), m_location(locationInWindow), m_operations(sourceOperationMask), m_window(window)
{
}

std::shared_ptr<Pasteboard> DraggingInfo::draggingPasteboard() const
{
    return m_data ? Pasteboard::pasteboardWithMimeData(*m_data) : nullptr;
}

// A copy also permits the generic operation: copy and move together give 1 + 4 + 16 = 21.
std::uint64_t DraggingInfo::operationsFromQt(Qt::DropActions actions)
{
    std::uint64_t operations = DragOperationNone;
    if (actions & Qt::CopyAction)
        operations |= DragOperationCopy | DragOperationGeneric;
    if (actions & Qt::MoveAction)
        operations |= DragOperationMove;
    if (actions & Qt::LinkAction)
        operations |= DragOperationLink;
    return operations;
}

// Several bits may be set but Qt takes one action, so move wins over copy and copy over link: 21
// gives move. Private or delete alone gives ignore.
Qt::DropAction DraggingInfo::dropActionFromOperation(std::uint64_t operation)
{
    if (operation & DragOperationMove)
        return Qt::MoveAction;
    if (operation & (DragOperationCopy | DragOperationGeneric))
        return Qt::CopyAction;
    if (operation & DragOperationLink)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

}  // namespace platform

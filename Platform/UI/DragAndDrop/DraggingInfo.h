#pragma once

// What a drop target is told about a drag over it: the data (as a pasteboard), where
// the pointer is (window coordinates, as events carry them) and the operations the
// source allows. Qt's drag events become these.

#include <Platform/Core/Geometry.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

namespace platform {

class Pasteboard;

// The platform's drag operations, by their bits.
enum DragOperation : std::uint64_t {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationPrivate = 8,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = ~std::uint64_t(0),
};

class DraggingInfo {
public:
    DraggingInfo(const QMimeData* data, Point locationInWindow, std::uint64_t sourceOperationMask, QWidget* window);

    const QMimeData* mimeData() const { return m_data; }
    // The data as a pasteboard of the platform's types.
    std::shared_ptr<Pasteboard> draggingPasteboard() const;
    Point draggingLocation() const { return m_location; }
    std::uint64_t draggingSourceOperationMask() const { return m_operations; }
    QWidget* draggingDestinationWindow() const { return m_window; }

    // The platform's operations for Qt's drop actions, and back.
    static std::uint64_t operationsFromQt(Qt::DropActions actions);
    static Qt::DropAction dropActionFromOperation(std::uint64_t operation);

private:
    const QMimeData* m_data;
    Point m_location;
    std::uint64_t m_operations;
    QPointer<QWidget> m_window;
};

// A view that takes drops. Each request may be left unanswered (the defaults answer
// nothing), as the platform's optional destination messages are.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual std::optional<std::uint64_t> draggingEntered(const DraggingInfo&) { return std::nullopt; }
    virtual std::optional<std::uint64_t> draggingUpdated(const DraggingInfo&) { return std::nullopt; }
    // True when answered.
    virtual bool draggingExited(const DraggingInfo*) { return false; }
    virtual std::optional<bool> prepareForDragOperation(const DraggingInfo&) { return std::nullopt; }
    virtual std::optional<bool> performDragOperation(const DraggingInfo&) { return std::nullopt; }
    virtual bool concludeDragOperation(const DraggingInfo&) { return false; }
    virtual bool draggingEnded(const DraggingInfo&) { return false; }
};

}  // namespace platform

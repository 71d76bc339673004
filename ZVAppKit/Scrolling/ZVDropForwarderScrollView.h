#pragma once

// A plain scroll view that hands every request of a drag and drop over it to its
// document view: the document view's answer when it answers the request, otherwise no
// operation (or false) and nothing done. It takes drops so that drags over its margins
// and the empty part of its viewport reach it, and has no dragged types of its own:
// what is accepted is the document view's answer.

#include <Platform/UI/DragAndDrop/DraggingInfo.h>
#include <Platform/UI/Scrolling/ScrollView.h>

class ZVDropForwarderScrollView : public platform::ScrollView, public platform::DraggingDestination {
public:
    explicit ZVDropForwarderScrollView(QWidget* parent = nullptr);

    std::optional<std::uint64_t> draggingEntered(const platform::DraggingInfo& info) override;
    std::optional<std::uint64_t> draggingUpdated(const platform::DraggingInfo& info) override;
    bool draggingExited(const platform::DraggingInfo* info) override;
    std::optional<bool> prepareForDragOperation(const platform::DraggingInfo& info) override;
    std::optional<bool> performDragOperation(const platform::DraggingInfo& info) override;
    bool concludeDragOperation(const platform::DraggingInfo& info) override;
    bool draggingEnded(const platform::DraggingInfo& info) override;

private:
    platform::DraggingDestination* destination() const;
};

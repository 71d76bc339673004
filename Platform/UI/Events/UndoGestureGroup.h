#pragma once

// One undo group for the whole of a gesture: opened when it begins (a press, a pinch or
// rotation beginning), closed when it ends, and abandoned when it is cancelled, so a
// cancelled gesture leaves nothing to undo or redo. Every change the gesture makes in
// between falls into it, whatever events carry them.

#include <Platform/Core/UndoManager.h>

#include <memory>

namespace platform {

class UndoGestureGroup {
public:
    UndoGestureGroup() = default;
    ~UndoGestureGroup();   // a group still open is closed
    UndoGestureGroup(const UndoGestureGroup&) = delete;
    UndoGestureGroup& operator=(const UndoGestureGroup&) = delete;

    // Opens the group in the manager (null: nothing to group); a group still open is
    // closed first.
    void begin(UndoManager* manager);
    void end();
    // Closes the group and undoes what it recorded; nothing of it is kept.
    void cancel();
    bool isOpen() const { return !m_manager.expired(); }

private:
    std::weak_ptr<Object> m_manager;
    int m_level = 0;   // the manager's grouping level inside the group
};

}  // namespace platform

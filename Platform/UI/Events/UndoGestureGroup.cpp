/*
 * Keeps an undo group open across separate events by remembering its manager weakly and its
 * nesting level, so closing does nothing once the manager is gone.
 */
#include <Platform/UI/Events/UndoGestureGroup.h>

namespace platform {

UndoGestureGroup::~UndoGestureGroup()
{
    end();
}

void UndoGestureGroup::begin(UndoManager* manager)
{
    end();
    if (!manager)
        return;
    manager->beginUndoGrouping();
    m_manager = manager->shared_from_this();
    // Read after opening, so it counts the new group; a different level later leaves the manager's
    // groups alone.
    m_level = manager->groupingLevel();
}

void UndoGestureGroup::end()
{
    const auto manager = std::static_pointer_cast<UndoManager>(m_manager.lock());
    m_manager.reset();
    // Only the group this gesture opened, and only while it is the innermost one.
    if (manager && manager->groupingLevel() == m_level)
        manager->endUndoGrouping();
}

void UndoGestureGroup::cancel()
{
    const auto manager = std::static_pointer_cast<UndoManager>(m_manager.lock());
    m_manager.reset();
    if (manager && manager->groupingLevel() == m_level)
        manager->abandonUndoGrouping();
}

}  // namespace platform

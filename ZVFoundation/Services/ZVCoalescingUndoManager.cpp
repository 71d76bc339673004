/*
 * Registers key-path changes for undo so that repeated changes to one key path of an object within
 * a group can share one undo step. A stack with one record per open group runs beside the base
 * class's grouping: beginUndoGrouping pushes, endUndoGrouping pops, and registerUndoer consults
 * the top record.
 */
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <stdexcept>

namespace {

// Compares ownership rather than pointers, which also works once the weak side has expired.
bool sameOwner(const std::weak_ptr<platform::Object>& a, const std::shared_ptr<platform::Object>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

ZVCoalescingUndoManager::ZVCoalescingUndoManager() = default;

ZVCoalescingUndoManager::~ZVCoalescingUndoManager() = default;

const platform::ClassInfo& ZVCoalescingUndoManager::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVCoalescingUndoManager, platform::UndoManager>("ZVCoalescingUndoManager").build();
    return info;
}

bool ZVCoalescingUndoManager::canUndo() const
{
    return groupingLevel() == 0 && UndoManager::canUndo();
}

bool ZVCoalescingUndoManager::canRedo() const
{
    return groupingLevel() == 0 && UndoManager::canRedo();
}

void ZVCoalescingUndoManager::beginUndoGrouping()
{
    m_currentChangesStack.emplace_back();
    UndoManager::beginUndoGrouping();
}

void ZVCoalescingUndoManager::endUndoGrouping()
{
    if (!m_currentChangesStack.empty())
        m_currentChangesStack.pop_back();
    if (groupingLevel() > 0)
        UndoManager::endUndoGrouping();
}

void ZVCoalescingUndoManager::registerUndoer(const std::shared_ptr<platform::Object>& undoer,
                                             const std::shared_ptr<platform::Object>& object, const platform::Value& value,
                                             const QString& keyPath)
{
    if (!dynamic_cast<ZVKeyPathUndoer*>(undoer.get()))
        throw std::logic_error("an undoer must be a ZVKeyPathUndoer");
    noteChangeEvent();
    if (!object || !isUndoRegistrationEnabled())
        return;
    if (groupingLevel() == 0) {
        // Opens the group by event, through beginUndoGrouping, which pushes its record.
        registerUndo(std::static_pointer_cast<ZVCoalescingUndoManager>(shared_from_this()),
                     [](ZVCoalescingUndoManager& manager) { manager.donothing(); });
    }
    if (m_currentChangesStack.empty())
        return;

    // An identity may be reused after its object is gone; the owner check then starts a fresh
    // record instead of inheriting the old key paths.
    Changed& changed = m_currentChangesStack.back()[object->identity()];
    if (!sameOwner(changed.object, object))
        changed = Changed{object, {}};
    // If a value goes 1, 2, 3 in one group, the calls bring 1 and then 2; the second is dropped,
    // so undo returns to 1.
    if (changed.keyPaths.contains(keyPath))
        return;   // coalesces into the group's first change

    // The closure holds the object strongly, so it lives as long as the registered undo does.
    registerUndo(undoer, [object, value, keyPath](platform::Object& target) {
        dynamic_cast<ZVKeyPathUndoer&>(target).undoKeyPath(keyPath, *object, value);
    });
    const auto* changedObject = dynamic_cast<const ZVKeyPathUndoer*>(object.get());
    if (!changedObject || changedObject->canCoalesceChangesForKeyPath(keyPath))
        changed.keyPaths << keyPath;
}

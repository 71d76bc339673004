#pragma once

// The document's undo manager. Within one undo group only the first change of each
// object and key path registers an undo action, so undoing the group restores the value
// from before the group began however often it changed inside it. Every group begun
// through the manager (also by the event grouping, undo and redo) has its own record of
// what was registered, so a nested group registers again what its enclosing group did.

#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

class ZVCoalescingUndoManager : public platform::UndoManager {
public:
    ZVCoalescingUndoManager();
    ~ZVCoalescingUndoManager() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The platform's answers, and false whenever a group is open.
    bool canUndo() const override;
    bool canRedo() const override;

    void beginUndoGrouping() override;
    // An end without an open group is harmless.
    void endUndoGrouping() override;

    // Registers `undoer`'s undoKeyPath(keyPath, object, value) as the undo action of a
    // change of the object's key path from `value` (which may be nil), unless that object
    // and key path were registered in the current group already. The undoer must be a
    // ZVKeyPathUndoer (std::logic_error otherwise); it is held weakly, the object and the
    // value are kept with the action. A change while no group is open first opens a
    // group by event.
    void registerUndoer(const std::shared_ptr<platform::Object>& undoer, const std::shared_ptr<platform::Object>& object,
                        const platform::Value& value, const QString& keyPath);

    // An empty action: registered to open the group by event before the first change.
    void donothing() {}

private:
    struct Changed {
        // Ownership tells a later object at the same address from this one.
        std::weak_ptr<platform::Object> object;
        QStringList keyPaths;
    };
    // One per group begun through the manager: the key paths registered per object.
    using ChangeRecord = std::unordered_map<platform::ObjectIdentity, Changed>;

    std::vector<ChangeRecord> m_currentChangesStack;   // innermost last
};

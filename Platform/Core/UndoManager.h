#pragma once

// The undo manager: actions registered in nested groups, an undo and a redo stack, and
// grouping by event: a registration made while no group is open opens one, and that group
// closes when the thread's event loop next waits for events, so everything one event
// changes is undone in one step. Actions registered while undoing go to the redo stack,
// those registered while redoing to the undo stack. Used on one thread (the main thread).

#include <Platform/Core/CallbackList.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace platform {

inline const QString UndoManagerCheckpointNotification = QStringLiteral("NSUndoManagerCheckpointNotification");
inline const QString UndoManagerDidOpenUndoGroupNotification = QStringLiteral("NSUndoManagerDidOpenUndoGroupNotification");
inline const QString UndoManagerWillCloseUndoGroupNotification = QStringLiteral("NSUndoManagerWillCloseUndoGroupNotification");
inline const QString UndoManagerDidCloseUndoGroupNotification = QStringLiteral("NSUndoManagerDidCloseUndoGroupNotification");
inline const QString UndoManagerWillUndoChangeNotification = QStringLiteral("NSUndoManagerWillUndoChangeNotification");
inline const QString UndoManagerDidUndoChangeNotification = QStringLiteral("NSUndoManagerDidUndoChangeNotification");
inline const QString UndoManagerWillRedoChangeNotification = QStringLiteral("NSUndoManagerWillRedoChangeNotification");
inline const QString UndoManagerDidRedoChangeNotification = QStringLiteral("NSUndoManagerDidRedoChangeNotification");

class UndoManager : public Object {
public:
    UndoManager();
    ~UndoManager() override;
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Groups. Subclasses extend these two and call the base; the manager itself opens and
    // closes groups through them (grouping by event, undo, redo). An end without an open
    // group does nothing.
    virtual void beginUndoGrouping();
    virtual void endUndoGrouping();
    int groupingLevel() const { return int(m_open.size()); }
    // Ends the innermost open group and at once undoes what it recorded, keeping nothing
    // of it: no undo step, no redo step (a gesture that was cancelled). Registration is
    // off while its actions run. Subclasses see the group end through endUndoGrouping.
    void abandonUndoGrouping();
    // Ends the group of the current event in every undo manager of the calling thread
    // that has one open (and no group of its own inside it). Views call it after each
    // input event, so every input event is one step even when several arrive before
    // the event loop next waits.
    static void closeEventGroups();
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool flag) { m_groupsByEvent = flag; }

    // Registers an action that undoes a change of `target`. The target is held weakly:
    // an action whose target has died is skipped. What the action captures is held by
    // the manager (objects removed from a model stay alive while they can come back).
    using Action = std::function<void(Object& target)>;
    void registerUndo(const std::shared_ptr<Object>& target, Action action);
    template <class T, class F>
        requires std::is_base_of_v<Object, T>
    void registerUndo(const std::shared_ptr<T>& target, F action)
    {
        registerUndo(std::static_pointer_cast<Object>(target), Action([action = std::move(action)](Object& t) { action(static_cast<T&>(t)); }));
    }

    virtual bool canUndo() const;
    virtual bool canRedo() const;
    // How many steps user changes have completed so far (not those made by undo or
    // redo): a group that closes with something recorded counts once. An observer of
    // UndoManagerDidCloseUndoGroupNotification tells a step from an empty group by it.
    std::uint64_t completedChangeCount() const { return m_completedChanges; }
    // Grows with every registration asked for (also one that records nothing: registration
    // off, or a coalescing manager's repeat) and every undo, redo and abandoned group:
    // what a document compares to tell that nothing registered a change in between.
    std::uint64_t changeEventCount() const { return m_changeEvents; }
    // Undo closes the group of the current event first; with other groups still open it
    // does nothing (the platform raises).
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // The number of undo steps kept (0: unlimited); lowering it drops the oldest steps.
    std::size_t levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(std::size_t levels);

    // The name of the group being built (or, with none open, of the last step).
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    void disableUndoRegistration();
    void enableUndoRegistration();   // beyond the matching disable it does nothing
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    void removeAllActions();
    void removeAllActionsWithTarget(const Object* target);

    // The manager's notifications (the names above), told to each handler.
    CallbackList<UndoManager&, const QString&>& notificationHandlers() { return m_handlers; }

protected:
    // For subclasses that register in their own way.
    void noteChangeEvent() { ++m_changeEvents; }

private:
    struct Group;
    struct Entry {
        std::weak_ptr<Object> target;
        ObjectIdentity targetIdentity = 0;
        Action action;
        std::unique_ptr<Group> group;   // a nested group instead of an action
    };
    struct Group {
        std::vector<Entry> entries;
        QString actionName;
    };

    void post(const QString& name);
    void perform(Group& group);
    void pushStep(std::vector<std::unique_ptr<Group>>& stack, std::unique_ptr<Group> group);
    void endEventGroup();
    void setEventGroupOpen(bool open);
    void watchEventLoop();
    void replay(std::vector<std::unique_ptr<Group>>& from, bool& flag, const QString& will, const QString& did);
    static bool removeTarget(Group& group, ObjectIdentity target);

    std::vector<std::unique_ptr<Group>> m_open;   // outermost first
    std::vector<std::unique_ptr<Group>> m_undoStack;
    std::vector<std::unique_ptr<Group>> m_redoStack;
    std::size_t m_levels = 0;
    int m_disabled = 0;
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;
    bool m_undoing = false;
    bool m_redoing = false;
    bool m_abandoning = false;
    std::uint64_t m_completedChanges = 0;
    std::uint64_t m_changeEvents = 0;
    std::unique_ptr<QObject> m_eventLoopWatch;
    CallbackList<UndoManager&, const QString&> m_handlers;
};

}  // namespace platform

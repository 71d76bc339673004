/*
 * Collects undo actions in nested groups and replays them backwards. A registration lands in the
 * innermost group of m_open; a group that ends becomes an entry of its parent or, if outermost, a
 * step on a stack. undo and redo take the last step off one stack and run it inside a fresh group,
 * whose registrations become the step on the other. Groups opened by a registration are also
 * listed per thread, so the event loop or closeEventGroups can end them.
 */
#include <Platform/Core/UndoManager.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>

#include <stdexcept>

namespace platform {

namespace {

// The managers of this thread whose group of the current event is open.
thread_local std::vector<UndoManager*> tEventGroupOwners;

}  // namespace

UndoManager::UndoManager() = default;

UndoManager::~UndoManager()
{
    // The list holds plain pointers, so a manager that stayed in it would be called by
    // closeEventGroups after its death.
    std::erase(tEventGroupOwners, this);
}

void UndoManager::setEventGroupOpen(bool open)
{
    // Without this return a second opening would list the manager twice.
    if (open == m_eventGroupOpen)
        return;
    m_eventGroupOpen = open;
    if (open)
        tEventGroupOwners.push_back(this);
    else
        std::erase(tEventGroupOwners, this);
}

void UndoManager::closeEventGroups()
{
    const std::vector<UndoManager*> owners = tEventGroupOwners;   // closing changes the list
    for (UndoManager* manager : owners)
        manager->endEventGroup();
}

void UndoManager::abandonUndoGrouping()
{
    if (m_open.empty())
        return;
    ++m_changeEvents;
    // Where the group lands when it ends: a step of the enclosing group, or of the stack.
    std::vector<std::unique_ptr<Group>>& stack = m_undoing ? m_redoStack : m_undoStack;
    const bool nested = m_open.size() > 1;
    Group* enclosing = nested ? m_open[m_open.size() - 2].get() : nullptr;
    const std::size_t countBefore = nested ? enclosing->entries.size() : stack.size();
    // A full stack drops its oldest step as the new one comes: the last step tells.
    const Group* lastStepBefore = stack.empty() ? nullptr : stack.back().get();
    // The abandoned group is no completed change.
    m_abandoning = true;
    endUndoGrouping();
    m_abandoning = false;
    // Take back only what endUndoGrouping really placed, or an empty group would cost the user an
    // earlier step. With a limit of three and three steps on the stack the count stays three after
    // the push, but the last address differs. Both groups were alive when it was noted, so the
    // addresses cannot coincide.
    std::unique_ptr<Group> step;
    if (nested) {
        if (enclosing->entries.size() > countBefore) {
            step = std::move(enclosing->entries.back().group);
            enclosing->entries.pop_back();
        }
    } else if (!stack.empty() && (stack.size() > countBefore || stack.back().get() != lastStepBefore)) {
        step = std::move(stack.back());
        stack.pop_back();
    }
    if (!step)
        return;   // the group recorded nothing
    // Undoing actions commonly register their own inverse. With registration off, registerUndo
    // returns before it opens a group, so no new step arises.
    disableUndoRegistration();
    try {
        perform(*step);
    } catch (...) {
        enableUndoRegistration();
        throw;
    }
    enableUndoRegistration();
}

const ClassInfo& UndoManager::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<UndoManager, Object>("UndoManager").build();
    return info;
}

void UndoManager::post(const QString& name)
{
    m_handlers.call(*this, name);
}

void UndoManager::beginUndoGrouping()
{
    // Only an outermost group posts the checkpoint, and does so before it is pushed: handlers
    // still see a grouping level of 0.
    if (m_open.empty())
        post(UndoManagerCheckpointNotification);
    m_open.push_back(std::make_unique<Group>());
    post(UndoManagerDidOpenUndoGroupNotification);
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty())
        return;
    // Posted while the group is still open, so a handler can still register into it. The closing
    // notification at the end comes after the group is placed and counted.
    post(UndoManagerWillCloseUndoGroupNotification);
    std::unique_ptr<Group> group = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        // A nested group becomes one step of the enclosing one.
        if (!group->entries.empty()) {
            Entry entry;
            entry.group = std::move(group);
            m_open.back()->entries.push_back(std::move(entry));
        }
    } else {
        setEventGroupOpen(false);
        // An empty group is no step: nothing to undo.
        if (!group->entries.empty()) {
            if (!m_undoing && !m_redoing && !m_abandoning)
                ++m_completedChanges;
            // Only an undo feeds the redo stack; ordinary changes and redo replays both go to the
            // undo stack.
            pushStep(m_undoing ? m_redoStack : m_undoStack, std::move(group));
        }
    }
    post(UndoManagerDidCloseUndoGroupNotification);
}

// The oldest steps are at the front. With m_levels 3, a fourth push erases one step from the
// front; 0 erases nothing.
void UndoManager::pushStep(std::vector<std::unique_ptr<Group>>& stack, std::unique_ptr<Group> group)
{
    stack.push_back(std::move(group));
    if (m_levels > 0 && stack.size() > m_levels)
        stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t(stack.size() - m_levels));
}

void UndoManager::registerUndo(const std::shared_ptr<Object>& target, Action action)
{
    // Counted before the checks below, so a call that records nothing still shows in
    // changeEventCount.
    ++m_changeEvents;
    if (!target || !action || m_disabled > 0)
        return;
    if (m_open.empty()) {
        if (!m_groupsByEvent)
            throw std::logic_error("an undo action was registered with no open group and grouping by event off");
        // Only a group opened here is marked as the event's own; one opened by an explicit
        // beginUndoGrouping is left for its caller to end.
        beginUndoGrouping();
        setEventGroupOpen(true);
        watchEventLoop();
    }
    // A new change makes what was undone unreachable.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    Entry entry;
    entry.target = target;
    // Kept beside the weak reference so that removeTarget can match entries without locking the
    // target.
    entry.targetIdentity = target->identity();
    entry.action = std::move(action);
    m_open.back()->entries.push_back(std::move(entry));
}

void UndoManager::watchEventLoop()
{
    if (m_eventLoopWatch)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    // With no dispatcher the group stays open until closeEventGroups, undo or an explicit end; the
    // next group opened by a registration tries again.
    if (!dispatcher)
        return;
    // The connection's context object: it dies with the manager and takes the connection along, so
    // the lambda never runs on a dead `this`.
    m_eventLoopWatch = std::make_unique<QObject>();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_eventLoopWatch.get(), [this] { endEventGroup(); });
}

// The event loop is about to wait: the event that opened the group is done.
void UndoManager::endEventGroup()
{
    // At level 2 or deeper someone's own group is still open inside, and ending now would close
    // that one instead. The event group then waits for a later call at level 1.
    if (m_eventGroupOpen && m_groupsByEvent && groupingLevel() == 1)
        endUndoGrouping();
}

bool UndoManager::canUndo() const
{
    // An open outermost group counts once it has entries, because undo closes it into a step
    // first.
    return !m_undoStack.empty() || (groupingLevel() == 1 && !m_open.front()->entries.empty());
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

// Nested groups are unwound in place: entries A, (B, C), D run as D, C, B, A.
void UndoManager::perform(Group& group)
{
    // Undo runs the actions in the reverse order of their registration.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it) {
        if (it->group) {
            perform(*it->group);
        } else if (std::shared_ptr<Object> target = it->target.lock()) {
            // The locked pointer keeps the target alive until its action returns.
            it->action(*target);
        }
    }
}

void UndoManager::replay(std::vector<std::unique_ptr<Group>>& from, bool& flag, const QString& will, const QString& did)
{
    if (from.empty())
        return;
    std::unique_ptr<Group> step = std::move(from.back());
    from.pop_back();
    post(will);
    // Set before any action runs: otherwise registerUndo would clear the redo stack in the middle
    // of a replay.
    flag = true;
    // The actions registered by the replay form the opposite step, under the same name.
    beginUndoGrouping();
    m_open.back()->actionName = step->actionName;
    try {
        perform(*step);
    } catch (...) {
        // What was registered before the throw still becomes a step on the opposite stack; the
        // replayed step itself is already off its stack.
        endUndoGrouping();
        flag = false;
        throw;
    }
    // The group must end while the flag is up. With m_undoing already false, the redo step would
    // be pushed onto the undo stack.
    endUndoGrouping();
    flag = false;
    post(did);
}

void UndoManager::undo()
{
    ++m_changeEvents;
    // If the group closed here is empty, no step is added and the one before it is undone.
    if (groupingLevel() == 1)
        endUndoGrouping();
    if (groupingLevel() > 0)
        return;
    replay(m_undoStack, m_undoing, UndoManagerWillUndoChangeNotification, UndoManagerDidUndoChangeNotification);
}

void UndoManager::redo()
{
    ++m_changeEvents;
    // Unlike undo, this closes nothing: any open group, even the current event's, stops the redo.
    if (groupingLevel() > 0)
        return;
    replay(m_redoStack, m_redoing, UndoManagerWillRedoChangeNotification, UndoManagerDidRedoChangeNotification);
}

void UndoManager::setLevelsOfUndo(std::size_t levels)
{
    // Trims both stacks from the old end at once: with 5 steps and a limit of 2, the first 3 go.
    m_levels = levels;
    if (levels > 0 && m_undoStack.size() > levels)
        m_undoStack.erase(m_undoStack.begin(), m_undoStack.begin() + std::ptrdiff_t(m_undoStack.size() - levels));
    if (levels > 0 && m_redoStack.size() > levels)
        m_redoStack.erase(m_redoStack.begin(), m_redoStack.begin() + std::ptrdiff_t(m_redoStack.size() - levels));
}

void UndoManager::setActionName(const QString& name)
{
    // The outermost group gets the name even when the call comes from inside a nested one, since
    // that group becomes the step.
    if (!m_open.empty())
        m_open.front()->actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back()->actionName = name;
}

QString UndoManager::undoActionName() const
{
    // During a replay the open group is the opposite step being built, so the name comes from the
    // stack instead.
    if (!m_open.empty() && !m_undoing && !m_redoing)
        return m_open.front()->actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->actionName;
}

void UndoManager::disableUndoRegistration()
{
    // A counter, so pairs can nest: after two disables, registration is back only with the second
    // enable.
    ++m_disabled;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled > 0)
        --m_disabled;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // Open groups are emptied but stay open, so the endUndoGrouping calls still to come find their
    // groups.
    for (auto& group : m_open)
        group->entries.clear();
    m_disabled = 0;
}

// Returns whether the group is now empty, so the caller can drop it; nested groups left empty
// vanish the same way, and no step remains that would undo nothing.
bool UndoManager::removeTarget(Group& group, ObjectIdentity target)
{
    std::erase_if(group.entries, [target](Entry& e) { return e.group ? removeTarget(*e.group, target) : e.targetIdentity == target; });
    return group.entries.empty();
}

void UndoManager::removeAllActionsWithTarget(const Object* target)
{
    if (!target)
        return;
    const ObjectIdentity id = target->identity();
    for (auto* stack : {&m_undoStack, &m_redoStack})
        std::erase_if(*stack, [id](std::unique_ptr<Group>& g) { return removeTarget(*g, id); });
    // The result is ignored here: an open group must stay until its own end, even when empty.
    for (auto& group : m_open)
        removeTarget(*group, id);
}

}  // namespace platform

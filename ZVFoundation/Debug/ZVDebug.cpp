/*
 * Edits and prints the list of tracked objects and marks held in ZVDebugState. Apart from
 * ZVDebugEnable, the functions work through withTrackingOff, which takes the state's lock and
 * calls ZVDebugEnable before and after the work. The dumps call zvdebug_dumpInfoWithStack from
 * inside it, and that function enters withTrackingOff again, so the lock has to be recursive.
 */
#include <ZVFoundation/Debug/ZVDebug.h>

#include <ZVFoundation/Debug/NSObject+ZVDebug.h>
#include <ZVFoundation/Debug/ZVDebugObjectKeyPathFilter.h>
#include <ZVFoundation/Debug/detail/ZVDebugState.h>

#include <cstdio>

namespace {

ZVDebugState& state()
{
    return ZVDebugState::shared();
}

}  // namespace

bool ZVDebugEnable(bool flag)
{
    std::lock_guard guard(state().lock);
    return ZVDebug::zvdebug_enable(flag);
}

void ZVDebugTrackClass(const platform::ClassInfo& cls)
{
    state().withTrackingOff([&] { state().trackedClasses.push_back(&cls); });
}

void ZVDebugUntrackClass(const platform::ClassInfo& cls)
{
    state().withTrackingOff([&] {
        auto& classes = state().trackedClasses;
        // The loop runs on past a match, so a class registered twice loses both slots. A slot in
        // the middle becomes null and the others keep their index: [A, B, C] without B is [A,
        // null, C]. A match in the last slot is popped.
        for (std::size_t i = 0; i < classes.size(); ++i) {
            if (classes[i] != &cls)
                continue;
            classes[i] = nullptr;
            if (i + 1 == classes.size())
                classes.pop_back();
        }
    });
}

void ZVDebugDumpInfoWithStack(bool withStack)
{
    state().withTrackingOff([&] {
        // A copy: an object released during the dump leaves the list at once.
        const std::vector<ZVDebugState::Entry> entries = state().spied;
        const auto filter = state().filter;
        for (const ZVDebugState::Entry& entry : entries) {
            if (entry.identity == 0) {
                ZVDebugState::print(QStringLiteral("-------------- %1 ----------------\n").arg(entry.mark.description()));
                continue;
            }
            // The strong reference keeps the object alive while it is filtered and printed. If it
            // ends up as the last one, the object dies on this thread at the end of the turn, and
            // its sentinel takes the lock again.
            const std::shared_ptr<const platform::Object> object = entry.object.lock();
            if (!object)
                continue;   // dying: its sentinel is about to remove it
            if (filter && !filter->debug_shouldDumpObject(*object))
                continue;
            ZVDebug::zvdebug_dumpInfoWithStack(*object, withStack);
        }
    });
    std::fflush(stdout);
}

void ZVDebugDumpInfoForObject(const platform::Object& object)
{
    state().withTrackingOff([&] { ZVDebug::zvdebug_dumpInfoWithStack(object, true); });
}

void ZVDebugSetFilter(std::shared_ptr<const ZVDebugObjectKeyPathFilter> filter)
{
    std::shared_ptr<const ZVDebugObjectKeyPathFilter> old;
    state().withTrackingOff([&] {
        old = std::move(state().filter);
        state().filter = std::move(filter);
    });
    // The old filter goes after the lock is released: its destruction may run any code.
}

void ZVDebugReset(bool resetClasses)
{
    state().withTrackingOff([&] {
        state().spied.clear();
        if (resetClasses)
            state().trackedClasses.clear();
    });
}

void ZVDebugAddMark(const platform::Value& mark)
{
    state().withTrackingOff([&] { state().spied.push_back({0, {}, mark}); });
}

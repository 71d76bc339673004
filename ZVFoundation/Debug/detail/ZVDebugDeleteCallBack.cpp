/*
 * Ties an entry in the spied-object list to the lifetime of a sentinel: the constructor records
 * description, call stack and entry, and the destructor erases the entries with the same identity.
 */
#include <ZVFoundation/Debug/detail/ZVDebugDeleteCallBack.h>

#include <ZVFoundation/Debug/NSObject+ZVDebug.h>
#include <ZVFoundation/Debug/detail/ZVDebugState.h>

#include <execinfo.h>

#include <cstdlib>

namespace {

QStringList callStackSymbols()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QStringList stack;
    if (!symbols)
        return stack;
    for (int i = 0; i < count; ++i)
        stack << QString::fromLocal8Bit(symbols[i]);
    // backtrace_symbols returns one allocated block that holds the strings too, so a single free
    // releases everything.
    std::free(symbols);
    return stack;
}

}  // namespace

std::shared_ptr<ZVDebugDeleteCallBack> ZVDebugDeleteCallBack::debugDeleteCallBackWithObject(platform::Object& object,
                                                                                            const QString& description)
{
    return std::make_shared<ZVDebugDeleteCallBack>(object, description);
}

ZVDebugDeleteCallBack::ZVDebugDeleteCallBack(platform::Object& object, const QString& description)
    : m_object(object.identity())
{
    if (!description.isNull())
        ZVDebug::zvdebug_addDescription(object, description);
    // This call and the one above may register a death callback, so both come before the lock is
    // taken. Tracking again replaces the stack, while descriptions accumulate.
    ZVDebug::zvSetDebug_stack(object, callStackSymbols());
    ZVDebugState& state = ZVDebugState::shared();
    std::lock_guard guard(state.lock);
    state.spied.push_back({m_object, object.weak_from_this(), {}});
}

ZVDebugDeleteCallBack::~ZVDebugDeleteCallBack()
{
    ZVDebugState& state = ZVDebugState::shared();
    std::lock_guard guard(state.lock);
    std::erase_if(state.spied, [this](const ZVDebugState::Entry& e) { return e.identity == m_object; });
}

/*
 * Packs a target, a callable and an argument into one deferred call, with atomic flags that let
 * other threads cancel or watch it.
 */
#include <ZVFoundation/Services/ZVInvocationOperation.h>

ZVInvocationOperation::ZVInvocationOperation(std::shared_ptr<platform::Object> target, Selector selector,
                                             platform::Value object)
    : m_target(std::move(target)), m_selector(std::move(selector)), m_object(std::move(object))
{
}

std::function<void()> ZVInvocationOperation::invocation() const
{
    return [target = m_target, selector = m_selector, object = m_object] {
        if (target && selector)
            selector(*target, object);
    };
}

void ZVInvocationOperation::start()
{
    if (m_finished.load() || m_executing.exchange(true))
        return;
    if (!isCancelled())
        invocation()();
    // Finished is set before executing is cleared, so a watcher never sees a completed run as
    // neither.
    m_finished.store(true);
    m_executing.store(false);
}

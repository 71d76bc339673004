/*
 * Keeps one shared event that scopes replace on entry; the depth count tells a nested scope, which
 * must restore its outer event, from the outermost one.
 */
#include <Platform/UI/Events/CurrentEvent.h>

namespace platform {

namespace {

Event& current()
{
    static Event event;
    return event;
}

int g_depth = 0;

}  // namespace

const Event& currentEvent()
{
    return current();
}

CurrentEventScope::CurrentEventScope(const Event& event) : m_outer(current()), m_nested(g_depth > 0)
{
    ++g_depth;
    current() = event;
}

CurrentEventScope::~CurrentEventScope()
{
    --g_depth;
    if (m_nested)
        current() = m_outer;
}

}  // namespace platform

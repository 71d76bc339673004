#include <Platform/UI/Events/Responder.h>

namespace platform {

bool Responder::tryToPerform(const QString& action, QObject* sender)
{
    const auto it = m_actions.constFind(action);
    if (it == m_actions.constEnd())
        return false;
    // A copy: the handler may replace itself.
    const ActionHandler handler = it.value();
    handler(sender);
    return true;
}

}  // namespace platform

/*
 * Provides the single shared debugging state, the cleanup of an object's associated values at its
 * death, and raw UTF-8 output.
 */
#include <ZVFoundation/Debug/detail/ZVDebugState.h>

#include <ZVFoundation/Debug/ZVDebugObjectKeyPathFilter.h>

#include <cstdio>

namespace {
const char kAssociatedKind = 0;
}

ZVDebugState& ZVDebugState::shared()
{
    static ZVDebugState state;
    return state;
}

void ZVDebugState::watchAssociated(platform::Object& object)
{
    // One callback per object is enough, since it removes the description and the stack together.
    if (object.hasDeathCallback(&kAssociatedKind))
        return;
    object.addDeathCallback(&kAssociatedKind, [](platform::ObjectIdentity identity) {
        ZVDebugState& state = ZVDebugState::shared();
        std::lock_guard guard(state.lock);
        state.associated.remove(identity);
    });
}

void ZVDebugState::print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

#include <ZVFoundation/Debug/NSObject+ZVDebug.h>

#include <ZVFoundation/Debug/ZVDebug.h>
#include <ZVFoundation/Debug/detail/ZVDebugDeleteCallBack.h>
#include <ZVFoundation/Debug/detail/ZVDebugState.h>

#include <Platform/Core/SystemLog.h>

#include <cstdio>

namespace {

// The kind under which the tracking sentinel is attached to its object.
const char kTrackKind = 0;

ZVDebugState& state()
{
    return ZVDebugState::shared();
}

// At most `limit` bytes of UTF-8, never cutting a character in two.
QByteArray utf8Prefix(const QString& text, qsizetype limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

}  // namespace

namespace ZVDebug {

QString zvdebug_description(const platform::Object& object)
{
    std::lock_guard guard(state().lock);
    return state().associated.value(object.identity()).description;
}

void zvdebug_addDescription(platform::Object& object, const QString& description)
{
    state().watchAssociated(object);
    std::lock_guard guard(state().lock);
    QString& current = state().associated[object.identity()].description;
    current = current.isNull() ? description : current + QStringLiteral(" - ") + description;
}

void zvSetDebug_stack(platform::Object& object, const QStringList& stack)
{
    state().watchAssociated(object);
    std::lock_guard guard(state().lock);
    state().associated[object.identity()].stack = stack;
}

QStringList zvdebug_stack(const platform::Object& object)
{
    std::lock_guard guard(state().lock);
    return state().associated.value(object.identity()).stack;
}

void zvdebug_break(const platform::Object&) {}

bool zvdebug_enable(bool)
{
    platform::systemLog(QStringLiteral("Automatic instance tracking is not available on this platform"));
    return false;
}

void zvdebug_trackWithDescription(platform::Object& object, const QString& description)
{
    // The old sentinel goes first, taking its entry with it, so that the object is
    // listed once. Neither call may hold the debugging lock (see ZVDebugState.h).
    object.removeDeathCallback(&kTrackKind);
    auto sentinel = ZVDebugDeleteCallBack::debugDeleteCallBackWithObject(object, description);
    // The object keeps the sentinel until it dies; the sentinel's destruction then
    // removes the entry.
    object.addDeathCallback(&kTrackKind, [sentinel](platform::ObjectIdentity) {});
}

void zvdebug_track(platform::Object& object)
{
    zvdebug_trackWithDescription(object, QString());
}

void zvdebug_dumpInfoWithStack(const platform::Object& object, bool withStack)
{
    state().withTrackingOff([&] {
        ZVDebugState::print(QStringLiteral("<%1:0x%2> - ").arg(object.className(), QString::number(object.identity(), 16)));
        ZVDebugState::print(QString::fromUtf8(utf8Prefix(object.description(), 128)) + u'\n');
        const ZVDebugState::Associated associated = state().associated.value(object.identity());
        if (!associated.description.isNull())
            ZVDebugState::print(QStringLiteral(" -- ") + associated.description + u'\n');
        if (withStack) {
            for (const QString& frame : associated.stack)
                ZVDebugState::print(QStringLiteral("        ") + frame + u'\n');
        }
    });
    std::fflush(stdout);
}

}  // namespace ZVDebug

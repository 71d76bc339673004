#include "ZVDebug.h"

#include <ZVFoundation/ZVDebugDeleteCallBack.h>
#include <ZVFoundation/ZVDebugObjectKeyPathFilter.h>
#include <ZVFoundation/ZVDebugState.h>

#include <Platform/Core/SystemLog.h>

#include <cstdio>

namespace {

// The kind under which the tracking sentinel is attached to its object.
const char kTrackKind = 0;

ZVDebugState& state()
{
    return ZVDebugState::shared();
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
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

// Runs `work` under the lock with automatic tracking switched off, and restores the
// previous answer afterwards.
template <class F>
void withTrackingOff(F&& work)
{
    std::lock_guard guard(state().lock);
    const bool previous = ZVDebugEnable(false);
    work();
    ZVDebugEnable(previous);
}

}  // namespace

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
    withTrackingOff([&] {
        print(QStringLiteral("<%1:0x%2> - ").arg(object.className(), QString::number(object.identity(), 16)));
        print(QString::fromUtf8(utf8Prefix(object.description(), 128)) + u'\n');
        const ZVDebugState::Associated associated = state().associated.value(object.identity());
        if (!associated.description.isNull())
            print(QStringLiteral(" -- ") + associated.description + u'\n');
        if (withStack) {
            for (const QString& frame : associated.stack)
                print(QStringLiteral("        ") + frame + u'\n');
        }
    });
    std::fflush(stdout);
}

bool ZVDebugEnable(bool flag)
{
    std::lock_guard guard(state().lock);
    return zvdebug_enable(flag);
}

void ZVDebugTrackClass(const platform::ClassInfo& cls)
{
    withTrackingOff([&] { state().trackedClasses.push_back(&cls); });
}

void ZVDebugUntrackClass(const platform::ClassInfo& cls)
{
    withTrackingOff([&] {
        auto& classes = state().trackedClasses;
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
    withTrackingOff([&] {
        // A copy: an object released during the dump leaves the list at once.
        const std::vector<ZVDebugState::Entry> entries = state().spied;
        const auto filter = state().filter;
        for (const ZVDebugState::Entry& entry : entries) {
            if (entry.identity == 0) {
                print(QStringLiteral("-------------- %1 ----------------\n").arg(entry.mark.description()));
                continue;
            }
            const std::shared_ptr<const platform::Object> object = entry.object.lock();
            if (!object)
                continue;   // dying: its sentinel is about to remove it
            if (filter && !filter->debug_shouldDumpObject(*object))
                continue;
            zvdebug_dumpInfoWithStack(*object, withStack);
        }
    });
    std::fflush(stdout);
}

void ZVDebugDumpInfoForObject(const platform::Object& object)
{
    withTrackingOff([&] { zvdebug_dumpInfoWithStack(object, true); });
}

void ZVDebugSetFilter(std::shared_ptr<const ZVDebugObjectKeyPathFilter> filter)
{
    std::shared_ptr<const ZVDebugObjectKeyPathFilter> old;
    withTrackingOff([&] {
        old = std::move(state().filter);
        state().filter = std::move(filter);
    });
    // The old filter goes after the lock is released: its destruction may run any code.
}

void ZVDebugReset(bool resetClasses)
{
    withTrackingOff([&] {
        state().spied.clear();
        if (resetClasses)
            state().trackedClasses.clear();
    });
}

void ZVDebugAddMark(const platform::Value& mark)
{
    withTrackingOff([&] { state().spied.push_back({0, {}, mark}); });
}

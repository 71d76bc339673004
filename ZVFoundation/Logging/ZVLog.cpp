/*
 * Decides which diagnostic lines are written and formats them for the system log. The threshold,
 * the debug filter and the banner flag are process-wide atomics, so threads can log while another
 * changes the settings. zvDetermineReleaseLoggingLevel fills the threshold from the settings and
 * touches the filter only when it picks DEBUG. zvWriteLogLine does not ask zvShouldLog again, so
 * its callers decide first.
 */
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/SystemLog.h>
#include <Platform/Core/UserDefaults.h>

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<ZVLogLevel> gZVLoggingLevel{ZVLogLevelWarn};

// The filter and its fragments are replaced as one immutable value, so that a thread
// still reading the old fragments keeps them alive until it is done.
struct DebugFilter {
    // The text stays as given, so that a null filter can still be told from an empty one when it
    // is reported.
    QString text;
    QStringList fragments;
};
std::atomic<std::shared_ptr<const DebugFilter>> gZVDebugFilter{std::make_shared<const DebugFilter>()};

std::atomic<bool> gBannerShown{false};

// Indexed by the level's number, so the order must follow the enum. The leading spaces keep the
// labels equally wide; the banner trims them.
const QString kLabels[] = {
    QStringLiteral("TRACE"), QStringLiteral("DEBUG"), QStringLiteral(" INFO"),
    QStringLiteral(" WARN"), QStringLiteral("ERROR"), QStringLiteral("FATAL"),
};

// A value in a line as the platform's "%@" shows it: nil is "(null)".
QString describedOrNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

}  // namespace

ZVLogLevel zvLoggingLevel()
{
    // Relaxed order is enough because no other data is published through the level; a thread may
    // briefly see the old one.
    return gZVLoggingLevel.load(std::memory_order_relaxed);
}

void zvSetLoggingLevel(ZVLogLevel level)
{
    gZVLoggingLevel.store(level, std::memory_order_relaxed);
}

bool zvShouldLog(ZVLogLevel level, const char* function)
{
    const ZVLogLevel threshold = zvLoggingLevel();
    // Only DEBUG lines are subject to the filter. With the threshold at DEBUG (1), INFO (2) passes
    // here at once and TRACE (0) is refused.
    if (level != ZVLogLevelDebug)
        return level >= threshold;
    if (level < threshold)
        return false;
    // Loaded once, so the text and the fragments tested below belong to the same filter.
    const std::shared_ptr<const DebugFilter> filter = gZVDebugFilter.load();
    if (filter->text.isEmpty())
        return true;
    const QString name = QString::fromUtf8(function ? function : "");
    // Fragments are not trimmed: "Foo, Bar" looks for "Foo" and for " Bar" with its space. A
    // filter of "," has only empty fragments and so refuses every DEBUG line.
    for (const QString& fragment : filter->fragments) {
        // An empty fragment matches nothing.
        if (!fragment.isEmpty() && name.contains(fragment, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString zvLoggingLevelName(ZVLogLevel level)
{
    // The level is unsigned, so the upper bound is the only check needed before indexing.
    return level <= ZVLogLevelFatal ? kLabels[level] : kLabels[ZVLogLevelDebug];
}

void ZVLogSetDebugFilter(const QString& filter)
{
    auto next = std::make_shared<DebugFilter>();
    next->text = filter;
    if (!filter.isNull())
        next->fragments = filter.split(u',', Qt::KeepEmptyParts);
    gZVDebugFilter.store(std::move(next));
}

QString zvDebugFilter()
{
    return gZVDebugFilter.load()->text;
}

void zvWriteLogLine(ZVLogLevel level, const char* function, int line, const QString& message)
{
    // The message is inserted last, so a "%1" inside it stays as text.
    platform::systemLog(QStringLiteral("%1: %2 line: %3 | %4")
                            .arg(zvLoggingLevelName(level), QString::fromUtf8(function ? function : ""))
                            .arg(line)
                            .arg(message));
}

void zvDetermineReleaseLoggingLevel()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QString identifier = bundle.objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString();
    const platform::Value shortVersion = bundle.objectForInfoDictionaryKey(platform::CFBundleShortVersionStringKey);
    const QString version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();

    // The user setting outranks the version, which is looked at only when logging is not enabled
    // there. Once enabled, any name but DEBUG or TRACE, even "error", gives INFO. Otherwise a
    // version such as "2.1b3" gives INFO and "2.1" stays at WARN.
    ZVLogLevel level = ZVLogLevelWarn;
    if (defaults.boolForKey(QStringLiteral("ZVLoggingEnabled"))) {
        level = ZVLogLevelInfo;
        const QString name = defaults.stringForKey(QStringLiteral("ZVLoggingLevel")).toUpper();
        if (name == u"DEBUG") {
            level = ZVLogLevelDebug;
            ZVLogSetDebugFilter(defaults.stringForKey(QStringLiteral("ZVDebugFilter")));
        } else if (name == u"TRACE") {
            level = ZVLogLevelTrace;
        }
    } else if (shortVersion.toString().contains(u'b')) {
        // Pre-release versions log at INFO.
        level = ZVLogLevelInfo;
    }
    zvSetLoggingLevel(level);

    // The exchange tests and sets in one step, so threads arriving together write one banner.
    if (!gBannerShown.exchange(true)) {
        platform::systemLog(QStringLiteral("%1 %2 (%3) [OS: %4] logging at level %5")
                                .arg(describedOrNull(identifier), describedOrNull(shortVersion.toString()),
                                     describedOrNull(version), QSysInfo::prettyProductName(),
                                     zvLoggingLevelName(level).trimmed()));
    }

    // Written directly, past the gate, so the filter cannot suppress the report about itself.
    if (level == ZVLogLevelDebug)
        zvWriteLogLine(ZVLogLevelInfo, "void zvDetermineReleaseLoggingLevel(void)", __LINE__,
                       QStringLiteral("Debug filter: %1").arg(describedOrNull(zvDebugFilter())));
}

void zvfoundation::resetLoggingBanner()
{
    gBannerShown = false;
}

bool zvQueryOS(unsigned index)
{
    // The platform's Foundation releases; none of them runs here.
    static constexpr double kReleases[] = {567, 677, 751, 833.1, 945, 1056, 1151.16, 1252, 1300, 1443};
    if (index >= std::size(kReleases))
        return false;
    return false;
}

QString ZVQueryModelID()
{
    // The initialiser runs once even with concurrent callers. A file that is missing or blank
    // gives "PC", which is then kept for the process.
    static const QString modelID = [] {
        QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
        QString name;
        if (file.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(file.readAll()).trimmed();
        return name.isEmpty() ? QStringLiteral("PC") : name;
    }();
    return modelID;
}

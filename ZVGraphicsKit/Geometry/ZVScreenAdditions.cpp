/*
 * Finds the main screen, keeps rects inside a screen's usable area and measures resolutions. dpi()
 * measures a screen once on the main thread and caches the result by name for the life of the
 * process; other threads only read that cache, under its lock.
 */
#include <ZVGraphicsKit/Geometry/ZVScreenAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <utility>
#include <vector>

using namespace ZVGraphicsKit;

using platform::Rect;
using platform::Size;

namespace {

// Screen name to measured resolution, in the order measured.
struct ResolutionCache {
    // Guards entries, since an insertion may move the elements while another thread reads the
    // first one.
    QMutex lock;
    std::vector<std::pair<QString, Size>> entries;
};

ResolutionCache& resolutionCache()
{
    static ResolutionCache cache;
    return cache;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The Qt rect (y down from the primary screen's top) in y-up screen coordinates.
Rect screenRect(const QRect& r)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double primaryHeight = primary ? primary->geometry().height() : 0;
    // A rect 200 high at y = 100 under a primary height of 1000 gets its minimum edge at 1000 -
    // 300 = 700.
    return Rect(r.x(), primaryHeight - (r.y() + r.height()), r.width(), r.height());
}

}  // namespace

namespace ZVGraphicsKit {

QScreen* menuBarScreen()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

double screenScale(const QScreen* screen)
{
    return screen ? screen->devicePixelRatio() : 1.0;
}

Rect rectInsideScreenForRect(const QScreen* screen, const Rect& rect)
{
    if (!screen)
        return rect;
    // The same moves as keeping any rect inside bounds: vertical first.
    return ZVEnsureRectIsInsideRect(rect, screenRect(screen->availableGeometry()));
}

Size dpiForDisplay(double pixelsWide, double pixelsHigh, double millimetresWide, double millimetresHigh)
{
    if (millimetresWide == 0 && millimetresHigh == 0)
        return Size(0, 0);
    const double inch = 25.4f;
    const double dpiX = pixelsWide / (millimetresWide / inch);
    const double dpiY = pixelsHigh / (millimetresHigh / inch);
    // Both axes get the root mean square of the two densities: 90 and 110 give about 100.5.
    const float d = std::sqrt(float((dpiX * dpiX + dpiY * dpiY) / 2));
    return Size(d, d);
}

Size dpi(const QScreen* screen)
{
    ResolutionCache& cache = resolutionCache();
    // A null screen takes this path on the main thread too. The answer is the first resolution
    // measured, whichever screen that was, or 96 before there is one.
    if (!screen || !onMainThread()) {
        // Nothing is measured off the main thread.
        QMutexLocker locker(&cache.lock);
        return cache.entries.empty() ? Size(96, 96) : cache.entries.front().second;
    }
    const QString key = screen->name();
    {
        // The lock is dropped before measuring. No duplicate can slip in meanwhile, because only
        // the main thread adds entries. Screens sharing a name share one entry, and a later mode
        // change is not noticed.
        QMutexLocker locker(&cache.lock);
        for (const auto& [name, resolution] : cache.entries) {
            if (name == key)
                return resolution;
        }
    }
    const QSizeF millimetres = screen->physicalSize();
    const QRect pixels = screen->geometry();
    const Size resolution = dpiForDisplay(pixels.width(), pixels.height(), millimetres.width(), millimetres.height());
    QMutexLocker locker(&cache.lock);
    cache.entries.emplace_back(key, resolution);
    return resolution;
}

}  // namespace ZVGraphicsKit

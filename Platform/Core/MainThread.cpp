/*
 * Runs work on the application object's thread through Qt's event loop, either queued or with the
 * caller blocked until it has run.
 */
#include <Platform/Core/MainThread.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace platform {

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void performOnMainThread(std::function<void()> work, bool waitUntilDone)
{
    if (!work)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || (waitUntilDone && isMainThread())) {
        work();
        return;
    }
    if (!waitUntilDone) {
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
        return;
    }
    // The work's exception must not escape into Qt's event loop, so it is carried back here; the
    // blocking call keeps the captured references valid.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace platform

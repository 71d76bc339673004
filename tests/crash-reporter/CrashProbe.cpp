// A program that crashes on purpose, for the crash-handler tests; and its "next start",
// which offers the report and sends it.
//
//   crash_probe crash <segv|abort|terminate|overflow|thread>
//   crash_probe report <host:port>     offers the newest report and sends it (exit 0 when
//                                       sent, 2 when sending failed, 3 with nothing to report)

#include <crash-reporter/Handler/CrashHandler.h>
#include <crash-reporter/Reporter/zvCrashReporter.h>

#include <Platform/Core/UserDefaults.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace {

[[gnu::noinline]] void crashByNullWrite()
{
    volatile int* volatile nowhere = nullptr;   // the compiler may not see that it is null
    *nowhere = 1;
}

[[gnu::noinline]] void crashByAbort()
{
    std::abort();
}

[[gnu::noinline]] void crashByUncaughtException()
{
    throw std::runtime_error("the probe's page has no panels");
}

[[gnu::noinline]] int crashByRecursion(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth < 0)   // never: the stack runs out first
        return 0;
    return crashByRecursion(depth + 1) + frame[0];
}

[[gnu::noinline]] void crashOnAnotherThread()
{
    std::thread worker([] {
        pthread_setname_np(pthread_self(), "probe worker");
        crashByNullWrite();
    });
    worker.join();
}

int crash(const char* how)
{
    tumblewire::installCrashHandler();
    if (!std::strcmp(how, "segv"))
        crashByNullWrite();
    else if (!std::strcmp(how, "abort"))
        crashByAbort();
    else if (!std::strcmp(how, "terminate"))
        crashByUncaughtException();
    else if (!std::strcmp(how, "overflow"))
        return crashByRecursion(0);
    else if (!std::strcmp(how, "thread"))
        crashOnAnotherThread();
    return 1;
}

QMessageBox* visibleSheet(QWidget* window, const char* name)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>(QString::fromLatin1(name))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

int report(int argc, char** argv, const QString& server)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zorvane LLC"));
    QApplication::setApplicationName(QStringLiteral("CrashProbe"));
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(zvCrashReporterServerKey, server);
    defaults.setBool(zvCrashReporterDontUseEncryptionKey, true);

    const auto reporter = zvCrashReporter::defaultCrashReporter();
    if (!reporter)
        return 3;
    reporter->crashDescriptionTextView()->setPlainText(QStringLiteral("It crashed on purpose."));
    reporter->contactNameTextField()->setText(QStringLiteral("Probe"));
    reporter->contactEmailAddressTextField()->setText(QStringLiteral("probe@example.org"));
    reporter->send();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (visibleSheet(reporter->crashWindow(), "sentSheet"))
            return 0;
        if (visibleSheet(reporter->crashWindow(), "failedSheet"))
            return 2;
        QThread::msleep(2);
    }
    return 4;
}

}  // namespace

// Under AddressSanitizer (the test build) the signals of a crash go to the crash handler
// under test, not to the sanitizer's own reporter; and the probe reports no leaks.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0";
}

int main(int argc, char** argv)
{
    // No core files from crashing on purpose.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (argc == 3 && !std::strcmp(argv[1], "crash"))
        return crash(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "report"))
        return report(argc, argv, QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: crash_probe crash <how> | report <host:port>\n");
    return 64;
}

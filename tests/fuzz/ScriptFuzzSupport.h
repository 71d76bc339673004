#pragma once

// What the script's fuzz targets share: the application object and the comic model set
// up once per process, log lines silenced (TF_FUZZ_VERBOSE=1 keeps them), and the check
// that stops the run when an invariant fails.

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <Platform/Core/SystemLog.h>
#include <Platform/Text/Font.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace scriptfuzz {

inline void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Call from LLVMFuzzerInitialize. The application and its private home live until the
// process ends.
inline void initialize(int* argc, char*** argv)
{
    static QGuiApplication* application = nullptr;
    if (application)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TF_FUZZ_FONTCONFIG_FILE
    qputenv("FONTCONFIG_FILE", TF_FUZZ_FONTCONFIG_FILE);
#endif
#ifdef TF_FUZZ_RESOURCES_DIR
    if (qgetenv("TF_RESOURCES_DIR").isEmpty())
        qputenv("TF_RESOURCES_DIR", TF_FUZZ_RESOURCES_DIR);
#endif
    static QTemporaryDir* home = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
    application = new QGuiApplication(*argc, *argv);
    ZVDodudModelInitialize();
    // What sets itself up at first use and stays for the process is no leak of an input.
    (void)platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    if (qgetenv("TF_FUZZ_VERBOSE") != "1") {
        platform::setSystemLogSink([](const QString&) {});
        qInstallMessageHandler(discardQtMessage);
    }
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops the run when an invariant does not hold (the fuzzer keeps the input).
inline void require(bool holds, const char* invariant, const QString& detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n%s\n", invariant, detail.toLocal8Bit().constData());
    std::abort();
}

}  // namespace scriptfuzz

#include "FuzzSupport.h"

#include <Platform/Core/SystemLog.h>
#include <Platform/Text/Font.h>
#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport {

namespace {

// The application and its private home live until the process ends: destroyed by the
// exit handlers, after the statics they use, they would crash the exit.
QTemporaryDir* home = nullptr;
QGuiApplication* application = nullptr;
std::unique_ptr<QTemporaryDir> currentFolder;

void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void initialize(int* argc, char*** argv)
{
    if (application)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FONTCONFIG_FILE", TF_FUZZ_FONTCONFIG_FILE);
    if (qgetenv("TF_RESOURCES_DIR").isEmpty())
        qputenv("TF_RESOURCES_DIR", TF_FUZZ_RESOURCES_DIR);
    home = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
    application = new QGuiApplication(*argc, *argv);
    QGuiApplication::setOrganizationName(QStringLiteral("zorvane LLC"));
    QGuiApplication::setApplicationName(QStringLiteral("ToonfoldFuzz"));

    ZVGraphicsKitInitialize();

    // Libraries that set themselves up on first use and keep that for the life of the
    // process (fontconfig's configuration among them) do it here, before the fuzzer
    // counts allocations: what they keep is not a leak of an input.
    (void)platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12);

    if (qgetenv("TF_FUZZ_VERBOSE") != "1") {
        platform::setSystemLogSink([](const QString&) {});
        qInstallMessageHandler(discardQtMessage);
    }
}

QString freshFolder()
{
    currentFolder.reset();
    currentFolder = std::make_unique<QTemporaryDir>();
    require(currentFolder->isValid(), "a private folder can be made");
    return currentFolder->path();
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& contents)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size(), "the input can be written", path);
    return path;
}

QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

void require(bool holds, const char* invariant, const QString& detail)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n%s\n", invariant, detail.toLocal8Bit().constData());
    std::abort();
}

}  // namespace fuzzsupport

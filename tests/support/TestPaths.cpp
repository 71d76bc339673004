/*
 * Builds paths from two roots, the checkout and the build folder. Both are found on first use by
 * climbing from the running program to a CMake cache, then kept for the rest of the run. The
 * functions for output files also create the folder that will hold the file.
 */
#include <tests/support/TestPaths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tftest {

namespace {

struct Folders {
    QString source;
    QString build;
};

// The build folder is the nearest folder above the program that holds CMakeCache.txt;
// the cache names the checkout.
Folders findFolders()
{
    // Starting from the program's own location makes the result independent of the working
    // directory.
    QDir folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteDir();
    do {
        QFile cache(folder.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly)) {
            const QByteArray key("CMAKE_HOME_DIRECTORY:INTERNAL=");
            while (!cache.atEnd()) {
                const QByteArray line = cache.readLine().trimmed();
                // The line is trimmed because readLine keeps the newline. For example,
                // CMAKE_HOME_DIRECTORY:INTERNAL=/src/app yields /src/app. A cache without this key
                // does not end the climb.
                if (line.startsWith(key))
                    return {QFile::decodeName(line.mid(key.size())), folder.absolutePath()};
            }
        }
    } while (folder.cdUp());
    std::fprintf(stderr, "tests: no CMakeCache.txt above the test program\n");
    std::abort();
}

const Folders& folders()
{
    static const Folders found = findFolders();
    return found;
}

QString below(const QString& root, const QString& relative)
{
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

QString withFolderMade(const QString& path)
{
    // Makes the parent only: for test-output/a/b.png it creates test-output/a, not b.png.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

}  // namespace

QString sourcePath(const QString& relative)
{
    return below(folders().source, relative);
}

QString photosPath(const QString& name)
{
    const QString set = qEnvironmentVariable("TOONFOLD_PHOTOS_DIR");
    // An empty variable counts as unset and selects the fixtures in the checkout.
    return below(set.isEmpty() ? sourcePath(QStringLiteral("tests/fixtures/photos")) : set, name);
}

QStringList photoFiles()
{
    QStringList files;
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg"}) {
        const QString file = photosPath(QString::fromLatin1(name));
        if (!QFileInfo(file).isFile())
            throw std::runtime_error("tests: the photo " + file.toStdString()
                                     + " is missing (the fixtures tests/fixtures/photos, or $TOONFOLD_PHOTOS_DIR)");
        files << file;
    }
    return files;
}

QString buildPath(const QString& relative)
{
    return below(folders().build, relative);
}

QString contactSheetPath(const QString& name)
{
    return withFolderMade(buildPath(QStringLiteral("contact-sheets/") + name));
}

QString testOutputPath(const QString& relative)
{
    return withFolderMade(buildPath(QStringLiteral("test-output/") + relative));
}

}  // namespace tftest

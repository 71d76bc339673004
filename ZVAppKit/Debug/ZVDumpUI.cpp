/*
 * Renders the top-level widgets of the registered interfaces to PNG files and then ends the
 * process, but only when the "dump" default is set; otherwise ZVDumpUI returns at once. It first
 * prepares nested folders for base, application and language, then loads one interface at a time
 * with a BeHappy owner, grabs its widgets and releases them before the next.
 */
#include <ZVAppKit/Debug/ZVDumpUI.h>

#include <ZVAppKit/Debug/BeHappy.h>

#include <Platform/Core/SystemLog.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace ZVAppKit {

namespace {

// Keeps what follows the last "::", so "platform::PopUpButton" becomes "PopUpButton". This also
// keeps colons out of the file name.
QString shortClassName(const QObject* object)
{
    // The platform's windows carry no meta-object of their own.
    if (dynamic_cast<const platform::Window*>(object))
        return QStringLiteral("Window");
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

// The first entry of the user's language list wins, then the system's first interface language,
// then "en", so the result is not empty when the list is missing or starts with a blank.
QString firstLanguage()
{
    const platform::Value languages = platform::UserDefaults::standard().objectForKey(QStringLiteral("AppleLanguages"));
    if (languages.isList() && !languages.toList().empty()) {
        const QString first = languages.toList().front().toString();
        if (!first.isEmpty())
            return first;
    }
    const QStringList system = QLocale::system().uiLanguages();
    return system.isEmpty() ? QStringLiteral("en") : system.first();
}

// A folder name that stays one level: separators and dot names are replaced.
QString folderName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name;
}

bool writePicture(QWidget* widget, const QString& path)
{
    // A hidden window is shown and its events processed before the grab, so that it is laid out,
    // and is hidden again afterwards. One that was already visible stays so.
    const bool wasVisible = widget->isVisible();
    if (widget->isWindow() && !wasVisible) {
        widget->show();
        QCoreApplication::processEvents();
    }
    const QPixmap picture = widget->grab();
    if (widget->isWindow() && !wasVisible)
        widget->hide();
    if (picture.isNull())
        return false;
    // QSaveFile puts the data in place only on commit, so a failed save leaves no partial picture
    // and keeps an earlier file of that name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG"))
        return false;
    return file.commit();
}

}  // namespace

void createDirectoryAtPath(const QString& path)
{
    // Makes one level only, so callers must create the outer folder first. mkdir also returns
    // false for a folder that already exists, so its result is not treated as an error.
    QDir().mkdir(path);
}

QString prepareDumpFolder()
{
    QString base = platform::UserDefaults::standard().objectForKey(QStringLiteral("dumpPath")).toString();
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral("Documents/DumpUI"));
    else if (base.startsWith(QLatin1String("~/")))
        base = QDir::home().filePath(base.mid(2));
    createDirectoryAtPath(base);
    const QString application = QDir(base).filePath(folderName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    createDirectoryAtPath(application);
    const QString language = QDir(application).filePath(folderName(firstLanguage()));
    createDirectoryAtPath(language);
    return language;
}

int dumpViewsFromBundle(const QString& outputFolder, const QString& bundlePrefix)
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    // Declared outside the loop so that the owner outlives the objects loaded with it.
    BeHappy owner;
    int written = 0;
    for (const QString& name : registry.interfaceNames()) {
        std::vector<QPointer<QObject>> objects;
        // An interface that fails to load is skipped and the others are still dumped.
        if (!registry.loadInterface(name, &owner, objects))
            continue;
        for (size_t index = 0; index < objects.size(); ++index) {
            auto* widget = qobject_cast<QWidget*>(objects[index].data());
            if (!widget)
                continue;
            // The index counts non-widgets too, so numbers may have gaps. With prefix "X",
            // interface "Panel" and a window at index 0 the file is "XPanel_Window_0.png".
            const QString file = QStringLiteral("%1%2_%3_%4.png").arg(bundlePrefix, name, shortClassName(widget)).arg(index);
            if (writePicture(widget, QDir(outputFolder).filePath(file)))
                ++written;
        }
        platform::InterfaceRegistry::releaseTopLevelObjects(objects);
    }
    return written;
}

}  // namespace ZVAppKit

void ZVDumpUI()
{
    if (!platform::UserDefaults::standard().boolForKey(QStringLiteral("dump")))
        return;
    const QString folder = ZVAppKit::prepareDumpFolder();
    ZVAppKit::dumpViewsFromBundle(folder);
    platform::systemLog(QStringLiteral("--- UI dumped to %1").arg(folder));
    // _Exit neither flushes the C streams nor runs destructors, so buffered output is written out
    // here first. The exit status is 0 however many pictures were written.
    std::fflush(nullptr);
    // Nothing of a normal run exists yet, so nothing needs tearing down.
    std::_Exit(0);
}

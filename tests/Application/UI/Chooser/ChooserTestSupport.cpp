/*
 * Gives the chooser tests a file system and environment of their own, with helpers to fill it and
 * to read the chooser back. Setup saves two environment variables, points the computer's data
 * folder into the test's folder and makes the template folders. Tests then write small packages
 * there, build a controller over them and compare its rows and titles as plain strings. Teardown
 * collects the open documents, lets the windows go and puts the variables back.
 */
#include <tests/Application/UI/Chooser/ChooserTestSupport.h>

#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>
#include <Application/UI/Chooser/TemplateViewController.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <Platform/Core/Bundle.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace choosertest {

namespace {

// Copies a tree, hidden files included, by its relative paths: from/QuickLook/Thumbnail.png lands
// at to/QuickLook/Thumbnail.png. It stops at the first failure and leaves what was already copied.
// QFile::copy does not overwrite, so a file already at the target counts as a failure.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

// The flag tells an unset variable from one set to nothing, since qgetenv gives an empty array for
// both.
void restore(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

}  // namespace

void ChooserTest::SetUp()
{
    documenttest::DocumentFilesTest::SetUp();
    TFColorScheme::deploy();
    m_hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    m_previousDataDirs = qgetenv("XDG_DATA_DIRS");
    m_hadResources = qEnvironmentVariableIsSet("TF_RESOURCES_DIR");
    m_previousResources = qgetenv("TF_RESOURCES_DIR");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(in(QStringLiteral("computer"))));
    QDir().mkpath(userFolder());
    QDir().mkpath(computerFolder());
    windows = std::make_unique<platform::DocumentControllerResponder>(controller, *defaults);
    // The window half installs its presenter; the tests collect what is presented.
    platform::Document::setErrorPresenter(presenter);
}

void ChooserTest::TearDown()
{
    // The documents are reached through the responders, so they are collected while windows still
    // exists. The loop walks a copy of the list and skips responders with no document; the static
    // cast relies on each document being a DodudDocument.
    for (const auto& responder : std::vector(windows->documentResponders()))
        if (responder->document())
            opened.push_back(std::static_pointer_cast<DodudDocument>(responder->document()));
    documenttest::DocumentFilesTest::TearDown();
    windows.reset();
    // Queued events get 20 ms to run before the environment changes back.
    processEventsUntilQuiet(20);
    restore("XDG_DATA_DIRS", m_hadDataDirs, m_previousDataDirs);
    restore("TF_RESOURCES_DIR", m_hadResources, m_previousResources);
}

QString ChooserTest::userFolder() const
{
    return ToonfoldDocuments::ApplicationStorage::shared()->userTemplatesFolder();
}

QString ChooserTest::computerFolder() const
{
    return in(QStringLiteral("computer/zorvane LLC/Toonfold/Templates"));
}

QString ChooserTest::useOwnResources()
{
    const QString resources = in(QStringLiteral("resources"));
    QDir().mkpath(resources);
    qputenv("TF_RESOURCES_DIR", QFile::encodeName(resources));
    return resources;
}

QString ChooserTest::makeTemplate(const QString& folder, const QString& name, Kind kind)
{
    const QString package = QDir(folder).filePath(name + QStringLiteral(".tftemplate"));
    QDir().mkpath(package);
    if (kind != Kind::NoPreview) {
        QDir().mkpath(package + QStringLiteral("/QuickLook"));
        QImage preview(60, 80, QImage::Format_RGB32);
        preview.fill(kind == Kind::Script ? QColor(250, 246, 230) : Qt::white);
        QPainter p(&preview);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(6, 6, 48, 30);
        p.end();
        preview.save(package + QStringLiteral("/QuickLook/Thumbnail.png"));
    }
    // The 2048 spaces make an index that exists but holds no XML, so a template made here is
    // listed yet fails to open.
    if (kind != Kind::Script) {
        QFile index(package + QStringLiteral("/index.xml"));
        index.open(QIODevice::WriteOnly);
        index.write(QByteArray(2048, ' '));
    }
    return package;
}

QString ChooserTest::copyBlankTemplate(const QString& folder, const QString& name)
{
    const QString source = tftest::sourcePath(QStringLiteral("Resources/Templates/Blank/Blank (with Styles).tftemplate"));
    const QString package = QDir(folder).filePath(name + QStringLiteral(".tftemplate"));
    EXPECT_TRUE(copyFolder(source, package));
    return package;
}

// Runs the event loop for the whole of quietMs; events that arrive do not lengthen the wait.
void ChooserTest::processEventsUntilQuiet(int quietMs)
{
    QTest::qWait(quietMs);
}

QStringList rowsOf(const TemplateViewController& controller)
{
    QStringList rows;
    for (const auto& collection : controller.templateCollections())
        rows << QStringLiteral("%1:%2").arg(collection->name()).arg(collection->countOfTemplates());
    return rows;
}

// Stops at the first row of that name: with "Misc" under both My Templates and Shared Templates,
// it reads the upper one. A missing row and an empty one both give an empty list.
QStringList titlesIn(const TemplateViewController& controller, const QString& row)
{
    QStringList titles;
    for (const auto& collection : controller.templateCollections())
        if (collection->name() == row) {
            for (const auto& item : collection->templates())
                titles << item->title();
            break;
        }
    return titles;
}

// An unknown screen name moves nothing: the window is still shown, and the result tells only
// whether it was exposed in time.
bool showOnScreen(QWidget& topLevel, const char* screenName)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(screenName)) {
            topLevel.setScreen(screen);
            topLevel.move(screen->geometry().topLeft() + QPoint(40, 40));
        }
    }
    topLevel.show();
    return QTest::qWaitForWindowExposed(&topLevel);
}

}  // namespace choosertest

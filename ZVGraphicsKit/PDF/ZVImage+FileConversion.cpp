// Import conversion: picture files that cannot be imported as they are (EPS and
// PostScript, ICNS icons) are converted into the temporary folder first.

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/ImageDestination.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

namespace {

constexpr char kDOSEPSHeader[] = "\xC5\xD0\xD3\xC6";
constexpr char kPostScriptHeader[] = "%!PS";
const QString kConverterName = QStringLiteral("Vectorsmith");

std::atomic<int> gEPSConversionTimeLimit{60000};

// The files this process converted; nobody needs them once it ends. The importing
// callers copy a converted file into their document before they are done with it.
class ConvertedFiles {
public:
    static ConvertedFiles& shared()
    {
        static ConvertedFiles files;   // destroyed, and the files removed, at exit
        return files;
    }
    ~ConvertedFiles()
    {
        for (const QString& path : m_paths)
            QFile::remove(path);
    }
    void add(const QString& path)
    {
        std::lock_guard guard(m_lock);
        m_paths.append(path);
    }

private:
    std::mutex m_lock;
    QStringList m_paths;
};

// The file's name with its extension (after the last dot) replaced.
QString nameWithExtension(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name) + u'.' + extension;
}

QString finishConversion(const QString& out, bool succeeded)
{
    if (!succeeded) {
        QFile::remove(out);   // the reserved file, or whatever the converter left
        return QString();
    }
    ConvertedFiles::shared().add(out);
    return out;
}

// Runs the converter on `input`, writing `output`; true when it exited normally with
// status 0 within the time limit.
bool runConverter(const QString& converter, const QString& input, const QString& output)
{
    // The converter's own temporary files go into a folder of ours, removed afterwards
    // even when the converter had to be killed.
    QTemporaryDir scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("zvconvert-XXXXXX")));
    QProcess process;
    process.setProgram(converter);
    process.setArguments({input, output});   // no shell: the paths are taken as they are
    if (scratch.isValid()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        process.setProcessEnvironment(environment);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());   // its notes are not read
    process.start();
    if (!process.waitForStarted()) {
        ZV_ERROR(QStringLiteral("unable to start %1: %2").arg(converter, process.errorString()));
        return false;
    }
    const int limit = gEPSConversionTimeLimit.load();
    if (!process.waitForFinished(limit)) {
        process.kill();
        process.waitForFinished();
        ZV_ERROR(QStringLiteral("EPS conversion of %1 stopped after %2 ms").arg(input).arg(limit));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ZV_ERROR(QStringLiteral("EPS conversion of %1 failed (status %2): %3")
                     .arg(input)
                     .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                     .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return false;
    }
    return true;
}

}  // namespace

bool ZVImage::isEPSFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"eps" || extension == u"ps")
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4096);
    if (head.size() < 5)
        return false;
    return head.startsWith(kDOSEPSHeader) || head.startsWith(kPostScriptHeader);
}

bool ZVImage::fileNeedsConversion(const QString& path)
{
    return path.endsWith(u"icns") || isEPSFile(path);
}

QString ZVImage::convertFileAtPath(const QString& path)
{
    if (path.endsWith(u"icns"))
        return _convertICNSFileAtPath(path);
    if (isEPSFile(path))
        return _convertEPSFileAtPath(path);
    return path;
}

bool ZVImage::EPSSupportIsBroken()
{
    return true;
}

QString ZVImage::_safeFileNameForFile(const QString& file, const QString& folder)
{
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    // Created exclusively: two conversions at once never share a name.
    return ZVAdditions::uniqueFileInDirectory(folder, base, extension, false, 1);
}

QString ZVImage::_convertEPSFileAtPath(const QString& path)
{
    const QString out = _safeFileNameForFile(nameWithExtension(path, QStringLiteral("pdf")), QDir::tempPath());
    if (out.isEmpty())
        return QString();
    // Only the companion program converts (EPSSupportIsBroken): PostScript is a
    // program, and it runs in a process of its own that can be stopped.
    const QString converter = platform::Bundle::mainBundle().pathForAuxiliaryExecutable(kConverterName);
    if (converter.isEmpty()) {
        ZV_ERROR(QStringLiteral("unable to find %1 in the application bundle").arg(kConverterName));
        return finishConversion(out, false);
    }
    return finishConversion(out, runConverter(converter, path, out));
}

QString ZVImage::_convertICNSFileAtPath(const QString& path)
{
    const QString out = _safeFileNameForFile(nameWithExtension(path, QStringLiteral("tiff")), QDir::tempPath());
    if (out.isEmpty())
        return QString();
    // An icon file holds the same icon at several sizes: the largest is kept.
    QImageReader reader(path);
    QImage icon;
    for (int i = 0, count = qMax(1, reader.imageCount()); i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && qint64(image.width()) * image.height() > qint64(icon.width()) * icon.height())
            icon = image;
    }
    if (icon.isNull()) {
        ZV_ERROR(QStringLiteral("unable to read the icon file %1: %2").arg(path, reader.errorString()));
        return finishConversion(out, false);
    }
    const std::unique_ptr<platform::ImageDestination> destination =
        platform::ImageDestination::createWithFile(out, ZVUTTypeTIFF);
    if (!destination) {
        ZV_ERROR(QStringLiteral("unable to write %1").arg(out));
        return finishConversion(out, false);
    }
    destination->addImage(icon, {});
    if (!destination->finalize()) {
        ZV_ERROR(QStringLiteral("unable to write %1").arg(out));
        return finishConversion(out, false);
    }
    return finishConversion(out, true);
}

int ZVImage::EPSConversionTimeLimit()
{
    return gEPSConversionTimeLimit.load();
}

void ZVImage::setEPSConversionTimeLimit(int milliseconds)
{
    gEPSConversionTimeLimit.store(qMax(0, milliseconds));
}

/*
 * Carries the state behind an export's options view and the services its subclasses build on. An
 * edit to a page field is stored as text, clamped, and then used to pick the thumbnail; the page
 * range is read back from those same texts each time it is asked for, so there is no second copy
 * to keep in step. Progress and alerts go to a window held weakly, and they do nothing once it is
 * gone. beginExport resets the flag that cancel sets, and the page loop has to look at that flag
 * itself.
 */
#include <Application/Exporters/Base/Exporter.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVWorkingFolder.h>
#include <ZVGraphicsKit/Geometry/ZVScreen.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const QString kExporterDirectoryKey = QStringLiteral("ExporterDirectory");

// Nothing here sets this back to false, so at most one savePanelStartDirectory call per process
// returns a folder.
bool g_savePanelFolderInitialized = false;

QString expandTilde(const QString& path)
{
    if (path == u"~")
        return QDir::homePath();
    // mid(1) keeps the slash, so "~/Documents" becomes the home path followed by "/Documents". A
    // form such as "~name/x" falls through unchanged.
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// A text field's integer value: the leading number of its text, else 0.
int integerValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    // Only ASCII digits count, because isDigit alone also accepts the digits of other scripts.
    // "12abc" stops after two characters and gives 12.
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128)
        ++end;
    bool ok = false;
    // An empty text, a lone sign or a number beyond 64 bits fails here and gives 0, while
    // 3000000000 parses and is then held at INT_MAX.
    const qlonglong value = trimmed.left(end).toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
}

platform::Error exporterError(const QString& reason)
{
    return platform::Error(QStringLiteral("ToonfoldExporters"), 1, {{platform::NSLocalizedFailureReasonErrorKey, reason}});
}

}  // namespace

Exporter::Exporter(std::shared_ptr<Dodud> dodud, QString displayName)
    : _dodud(std::move(dodud)), _displayName(std::move(displayName))
{
}

Exporter::~Exporter() = default;

const platform::ClassInfo& Exporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("Exporter"), &platform::Object::staticClassInfo(), nullptr);
    return info;
}

const ExporterClass& Exporter::staticExporterClass()
{
    static const ExporterClass cls{
        .name = QStringLiteral("Exporter"),
        .localizedNameKey = QStringLiteral("Undefined"),
        .keyEquivalent = QString(""),
    };
    return cls;
}

// --- Class-wide

bool Exporter::initializedSavePanelFolder() { return g_savePanelFolderInitialized; }
void Exporter::initializeSavePanelFolder() { g_savePanelFolderInitialized = true; }

QString Exporter::defaultSavePanelFolder(const QString& fallbackPath)
{
    const QString stored = platform::UserDefaults::standard().stringForKey(kExporterDirectoryKey);
    // A stored folder is returned as it is; only the fallback has its tilde expanded.
    if (!stored.isEmpty()) {
        ZV_INFO(QStringLiteral("Using preferred save location: %1").arg(stored));
        return stored;
    }
    const QString fallback = expandTilde(fallbackPath);
    ZV_INFO(QStringLiteral("Using fallback save location: %1").arg(fallback));
    return fallback;
}

void Exporter::saveDefaultSavePanelFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    platform::UserDefaults::standard().setString(kExporterDirectoryKey, path);
}

QString Exporter::savePanelStartDirectory()
{
    if (initializedSavePanelFolder())
        return {};
    initializeSavePanelFolder();
    return defaultSavePanelFolder(QStringLiteral("~/Documents"));
}

QString Exporter::typeToExtension(int format)
{
    switch (format) {
    case 0: return QStringLiteral("tiff");
    case 1: return QStringLiteral("bmp");
    case 2: return QStringLiteral("gif");
    case 4: return QStringLiteral("png");
    case 5: return QStringLiteral("jp2");
    default: return QStringLiteral("jpg");
    }
}

QString Exporter::tempFolderPathForExporter(const QString& name, platform::Error* error)
{
    // A folder of our own that nobody else can have made or can look into: mkdtemp in
    // the application's working folder, never a guessable name in the shared temporary
    // folder. It is named in the folder's list, so a crash leaves nothing behind for good.
    const std::shared_ptr<ZVWorkingFolder> working = ZVWorkingFolder::shared();
    const QString parent = working->tempFolder();
    if (parent.isEmpty()) {
        platform::setError(error, exporterError(QStringLiteral("there is no working folder for the export")));
        return {};
    }
    QString stem = name;
    // A slash in the name would point mkdtemp into a subfolder that may not exist, so "A/B"
    // becomes the stem "A_B".
    stem.replace(u'/', u'_');
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(stem + QStringLiteral(" XXXXXX")));
    // mkdtemp overwrites the six X characters in this buffer with the ones it chose, so on success
    // pattern holds the real path.
    if (!::mkdtemp(pattern.data())) {
        // Saved first, because building the message could change errno.
        const int code = errno;
        platform::setError(error, exporterError(QStringLiteral("cannot create a temporary folder in %1: %2")
                                                    .arg(parent, QString::fromLocal8Bit(std::strerror(code)))));
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    working->noteEntryMade(folder);
    return folder;
}

// --- Set-up

void Exporter::awakeFromNib()
{
    // exporterForDodud gets here after construction, so a subclass's override runs; called from
    // the base constructor, only the base version would.
    initializeUI();
}

void Exporter::initializeUI()
{
    // The fields need their texts first, because both thumbnails are picked from them.
    initPageMatrix();
    fromPageChanged();
    toPageChanged();
}

// --- The export

bool Exporter::exportInWindow(const std::shared_ptr<ExporterSheets>& window)
{
    _mainWindow = window;
    return true;
}

void Exporter::cancel()
{
    _cancelButtonEnabled = false;
    _exportShouldEnd = true;
}

QByteArray Exporter::generateImageDataForPage(const std::shared_ptr<Page>&, int, float, int, platform::Size)
{
    return {};
}

QByteArray Exporter::generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi)
{
    // The page size counts 72 units to the inch and is also divided by the largest screen scale:
    // 144 dpi at a scale of 2 gives a factor of 1. The call goes to the virtual overload that
    // takes a size, so a subclass overriding just that one is still reached.
    const platform::Size pageSize = _dodud->pageRect().size;
    const double factor = double(dpi) / 72.0 / ZVScreen::maxScreenScale();
    return generateImageDataForPage(page, format, quality, dpi, platform::Size(pageSize.width * factor, pageSize.height * factor));
}

bool Exporter::beginExport()
{
    // A cancel during an earlier run leaves this flag set, so it has to be cleared before a new
    // page loop reads it.
    _exportShouldEnd = false;
    _cancelButtonEnabled = true;
    return true;
}

void Exporter::endExport()
{
    _closed = true;
}

// --- The page range

int Exporter::pageCount() const
{
    return _dodud ? int(_dodud->pages().size()) : 0;
}

int Exporter::fromPageNumber() const
{
    // All-pages mode ignores the typed fields but leaves their texts alone, so going back to a
    // range finds the earlier entries.
    return _pageMode == PageMode::AllPages ? 1 : fieldValue(PageField::From);
}

int Exporter::toPageNumber() const
{
    return _pageMode == PageMode::AllPages ? pageCount() : fieldValue(PageField::To);
}

int Exporter::numPages() const
{
    // Both ends count, so 3 to 5 is 3 pages; 5 to 3 gives -1, because the fields are clamped
    // separately and never against each other.
    return toPageNumber() - fromPageNumber() + 1;
}

void Exporter::choosePagesMode(PageMode mode)
{
    _pageMode = mode;
    pageModeChanged();
}

void Exporter::pageModeChanged()
{
    _rangeFieldsEnabled = _pageMode == PageMode::Range;
    fromPageChanged();
    toPageChanged();
}

QString Exporter::fieldText(PageField field) const
{
    return field == PageField::From ? _fromPageText : _toPageText;
}

int Exporter::fieldValue(PageField field) const
{
    return integerValue(fieldText(field));
}

void Exporter::setFieldText(PageField field, const QString& text)
{
    (field == PageField::From ? _fromPageText : _toPageText) = text;
}

void Exporter::controlTextDidChange(PageField field, const QString& text)
{
    // The raw text is stored only until the field's action rewrites it: in a comic of 10 pages, an
    // emptied field turns into "1" and "12" into "10".
    setFieldText(field, text);
    if (field == PageField::From)
        setFromPage();
    else
        setToPage();
}

void Exporter::clampField(PageField field)
{
    int value = fieldValue(field);
    if (value < 1)
        value = 1;
    // The upper limit is applied last, so with no pages the field ends at 0, a number
    // showThumbnail ignores.
    if (value > pageCount())
        value = pageCount();
    setFieldText(field, QString::number(value));
}

void Exporter::setFromPage()
{
    clampField(PageField::From);
    fromPageChanged();
}

void Exporter::setToPage()
{
    clampField(PageField::To);
    toPageChanged();
}

void Exporter::showThumbnail(PageField field)
{
    // Page numbers start at one and the list at zero, so page 1 reads index 0. The range check
    // keeps that index valid when the comic is empty or the text holds no number.
    const int n = fieldValue(field);
    if (n < 1 || n > pageCount())
        return;   // the view keeps its picture
    (field == PageField::From ? _fromPageImage : _toPageImage) = _dodud->pages()[std::size_t(n - 1)]->thumbnail();
}

void Exporter::fromPageChanged() { showThumbnail(PageField::From); }
void Exporter::toPageChanged() { showThumbnail(PageField::To); }

void Exporter::initPageMatrix()
{
    _rangeFieldsEnabled = _pageMode == PageMode::Range;
    _fromPageText = QStringLiteral("1");
    _toPageText = QString::number(pageCount());
}

// --- The progress sheet

void Exporter::beginProgressSheet()
{
    if (auto window = mainWindow())
        window->beginProgressSheet(numPages());
}

void Exporter::showPageProgress(int index)
{
    // The index is zero-based and the start of the range one-based, hence the 2: in a range from
    // page 3, index 2 gives 2 - 3 + 2 = 1, the first position.
    if (auto window = mainWindow())
        window->showPageProgress(index - fromPageNumber() + 2);
}

void Exporter::pumpProgress()
{
    if (auto window = mainWindow())
        window->pumpProgress();
}

void Exporter::endProgressSheet()
{
    if (auto window = mainWindow())
        window->endProgressSheet();
}

void Exporter::showAlert(const QString& title, const QString& message, const QString& button, bool critical)
{
    if (auto window = mainWindow())
        window->showAlert({title, message, button, critical});
}

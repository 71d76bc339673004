/*
 * Runs a Qt file dialog as an open or save panel and reports the outcome through a completion.
 * Settings are copied into the dialog when the panel begins, so later changes do not reach an open
 * one. The end arrives from the dialog finishing or from its destruction with its window, and both
 * paths meet in finish(), where clearing m_open keeps a second answer from being given. All panels
 * share one remembered folder, which a finished dialog updates.
 */
#include <Platform/UI/Panels/FilePanel.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {

namespace {

// Where a panel opens when its caller names no folder: where the last one was left.
QString& lastDirectory()
{
    // Empty until a first panel finishes; the dialog's own starting folder is then left as it is.
    static QString directory;
    return directory;
}

QString nameFilterForExtensions(const QStringList& extensions)
{
    // "png" and "jpg" become "*.png *.jpg".
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return patterns.join(u' ');
}

}  // namespace

std::shared_ptr<FilePanel> FilePanel::openPanel()
{
    return std::make_shared<FilePanel>(Kind::Open);
}

std::shared_ptr<FilePanel> FilePanel::savePanel()
{
    return std::make_shared<FilePanel>(Kind::Save);
}

FilePanel::FilePanel(Kind kind) : m_kind(kind) {}

FilePanel::~FilePanel()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

QString FilePanel::pathWithAllowedExtension(const QString& path, const QStringList& extensions)
{
    if (path.isEmpty() || extensions.isEmpty())
        return path;
    // Only the part after the last dot counts, in any letter case. With "png" and "jpg" allowed,
    // "a.JPG" stays, "plan" becomes "plan.png" and "notes.txt" becomes "notes.txt.png".
    const QString suffix = QFileInfo(path).suffix();
    for (const QString& extension : extensions)
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return path;
    return path + u'.' + extensions.first();
}

void FilePanel::beginSheetModalForWindow(QWidget* window, Completion completion)
{
    // A second call while open changes nothing, and its completion is not kept.
    if (m_dialog)
        return;
    auto* dialog = new QFileDialog(window);
    m_dialog = dialog;
    m_open = dialog;
    m_completion = std::move(completion);
    // Keeps the panel alive without the caller; it must be owned by a shared_ptr for this to work.
    m_self = shared_from_this();

    // Set before the other properties, as Qt asks for this option.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(m_kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Choosing folders takes precedence over multiple selection, and a save panel ignores both
    // settings.
    if (m_kind == Kind::Save)
        dialog->setFileMode(QFileDialog::AnyFile);
    else if (m_canChooseDirectories)
        dialog->setFileMode(QFileDialog::Directory);
    else
        dialog->setFileMode(m_allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!m_title.isEmpty())
        dialog->setWindowTitle(m_title);
    if (!m_prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, m_prompt);
    if (!m_allowedFileTypes.isEmpty()) {
        dialog->setNameFilter(nameFilterForExtensions(m_allowedFileTypes));
        if (m_kind == Kind::Save)
            dialog->setDefaultSuffix(m_allowedFileTypes.first());
    }
    // The folder is set before the name, since a bare name is looked up in the dialog's current
    // folder.
    const QString start = !m_directory.isEmpty() ? m_directory : lastDirectory();
    if (!start.isEmpty())
        dialog->setDirectory(start);
    if (!m_nameFieldStringValue.isEmpty())
        dialog->selectFile(m_nameFieldStringValue);

    QObject::connect(dialog, &QDialog::finished, dialog, [this](int code) { dialogFinished(code); });
    // A dialog freed with its window before it ended answers Cancel.
    m_destroyedConnection = QObject::connect(dialog, &QObject::destroyed, [this, dialog] {
        if (m_open == dialog) {
            // Not read again: the object is no longer of its class while it goes.
            m_dialog = nullptr;
            // The dying dialog can no longer be asked for its folder, so the remembered one is
            // reported, unchanged.
            finish(Result{FileHandlingPanelCancelButton, {}, lastDirectory()});
        }
    });
    if (window)
        dialog->setWindowModality(Qt::WindowModal);
    else
        dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

void FilePanel::dialogFinished(int code)
{
    QFileDialog* dialog = m_dialog;
    if (!dialog || m_open != dialog)
        return;
    Result result;
    // Read while the dialog is still there, and for Cancel as well as for an accepted choice.
    result.directory = dialog->directory().absolutePath();
    if (code == QDialog::Accepted) {
        result.returnCode = FileHandlingPanelOKButton;
        for (const QString& file : dialog->selectedFiles())
            result.paths.append(m_kind == Kind::Save ? pathWithAllowedExtension(file, m_allowedFileTypes) : file);
        // A name typed with a folder in it leaves the panel in that folder.
        if (!result.paths.isEmpty() && m_kind == Kind::Save)
            result.directory = QFileInfo(result.paths.first()).absolutePath();
    }
    // Stored before the completion runs, so a panel begun from it without a folder already starts
    // here.
    lastDirectory() = result.directory;
    m_dialog = nullptr;
    // Deferred because this runs inside the dialog's own finished signal.
    dialog->deleteLater();
    finish(result);
}

void FilePanel::finish(const Result& result)
{
    m_open = nullptr;
    QObject::disconnect(m_destroyedConnection);
    // Emptying the members first lets the completion begin this same panel again without its new
    // state being wiped afterwards.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    // The last reference may be this one: the completion and the release come last.
    std::shared_ptr<FilePanel> self = std::move(m_self);
    if (completion)
        completion(result);
}

}  // namespace platform

#pragma once

// The platform's open and save panels: a window-modal file dialog begun on a window with
// open(), never exec(), so the caller's event loop goes on and tests can answer it. Its
// completion runs once, when the dialog ends, with the answer, the chosen paths and the
// folder the dialog was left in (on Cancel too, so callers can remember it).
//
// The dialog is Qt's own widget dialog, not the desktop's native one, so that it looks
// the same everywhere and tests can drive it through its widgets (dialog()). With
// allowed extensions a save panel adds the first one to a name that has none of them.
// The panel holds itself while its dialog is open; the dialog is freed after it ends.
//
// Main thread only.

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <QFileDialog>
class QWidget;

namespace platform {

// The platform's answers of a panel.
enum : int { FileHandlingPanelCancelButton = 0, FileHandlingPanelOKButton = 1 };

class FilePanel : public std::enable_shared_from_this<FilePanel> {
public:
    enum class Kind { Open, Save };

    struct Result {
        int returnCode = FileHandlingPanelCancelButton;
        QStringList paths;   // the chosen files or folders (empty on Cancel)
        QString directory;   // the folder the panel was left in
        QString path() const { return paths.isEmpty() ? QString() : paths.first(); }
    };
    using Completion = std::function<void(const Result&)>;

    static std::shared_ptr<FilePanel> openPanel();
    static std::shared_ptr<FilePanel> savePanel();

    explicit FilePanel(Kind kind);
    ~FilePanel();
    FilePanel(const FilePanel&) = delete;
    FilePanel& operator=(const FilePanel&) = delete;

    Kind kind() const { return m_kind; }

    // The title of the accept button ("Export", "Open").
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    // The window title.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The name the save panel's name field starts with.
    const QString& nameFieldStringValue() const { return m_nameFieldStringValue; }
    void setNameFieldStringValue(const QString& name) { m_nameFieldStringValue = name; }
    // Where the panel opens; empty: the folder the last panel of the run was left in.
    const QString& directory() const { return m_directory; }
    void setDirectory(const QString& directory) { m_directory = directory; }
    // Extensions without the dot; empty: any file.
    const QStringList& allowedFileTypes() const { return m_allowedFileTypes; }
    void setAllowedFileTypes(const QStringList& extensions) { m_allowedFileTypes = extensions; }
    // Open panels: several files, and folders in place of files.
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool flag) { m_allowsMultipleSelection = flag; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool flag) { m_canChooseDirectories = flag; }

    // Opens the panel on the window (window-modal; without a window application-modal)
    // and returns at once. A panel already open is not opened again.
    void beginSheetModalForWindow(QWidget* window, Completion completion);
    bool isOpen() const { return m_dialog != nullptr; }
    // The open dialog, for tests and for callers that add to it; null when closed.
    QFileDialog* dialog() const { return m_dialog; }

    // The path a save panel answers for the name typed: the first allowed extension added
    // when the name has none of them.
    static QString pathWithAllowedExtension(const QString& path, const QStringList& extensions);

private:
    void dialogFinished(int code);
    void finish(const Result& result);

    Kind m_kind;
    QString m_prompt;
    QString m_title;
    QString m_nameFieldStringValue;
    QString m_directory;
    QStringList m_allowedFileTypes;
    bool m_allowsMultipleSelection = false;
    bool m_canChooseDirectories = false;
    QPointer<QFileDialog> m_dialog;
    const QFileDialog* m_open = nullptr;   // the dialog whose answer is awaited (compared only)
    QMetaObject::Connection m_destroyedConnection;
    Completion m_completion;
    std::shared_ptr<FilePanel> m_self;   // held while the dialog is open
};

}  // namespace platform

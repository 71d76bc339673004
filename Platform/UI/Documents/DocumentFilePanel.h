#pragma once

// The open and save panels of documents: a window-modal Qt file dialog (never the
// desktop's native one, so every panel looks and answers the same and tests can drive
// it), opened with open() on the document's window, or application-modal without one.
// The answer comes to a handler; nothing waits in a nested event loop.
//
// - Types: the type pop-up lists the panel's document types (one name filter each, from
//   the type table: its name and extensions); an open panel lists all of them together
//   first. A save panel answers the type chosen.
// - Packages: a folder whose extension is a package type's is shown and chosen as a
//   file of its type: picking it (a double click, Open) takes it instead of entering it.
// - Names: a save panel gives its name the chosen type's extension, adding a missing one
//   and replacing a wrong one (an extension with a letter in it that some other kind
//   of file is known by); anything else after a dot stays part of the name ("Chapter 1.5" becomes
//   "Chapter 1.5.txt"). Replacing an existing file is asked first (a sheet on the panel).
// - Folders: "~" and "~/Documents" are the home folder and the desktop's documents
//   folder (XDG_DOCUMENTS_DIR).
//
// Main thread only.

#include <Platform/Core/Documents/DocumentType.h>

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QAbstractFileIconProvider;


namespace platform {

class DocumentFilePanel : public QFileDialog {
public:
    enum class Mode { Open, Save };

    // `types`: those the type pop-up lists, in order.
    DocumentFilePanel(Mode mode, QWidget* window, std::vector<DocumentType> types);
    ~DocumentFilePanel() override;

    Mode mode() const { return m_mode; }
    const std::vector<DocumentType>& documentTypes() const { return m_types; }

    // The folder the panel starts in ("~" and "~/Documents" understood).
    void setDirectoryPath(const QString& path);
    // The name field's text (a save panel).
    void setNameFieldStringValue(const QString& name);
    QString nameFieldStringValue() const;
    // The type the pop-up shows, by identifier.
    void setSelectedType(const QString& identifier);
    // The type chosen in the pop-up (a save panel); for an open panel the type of the
    // "all documents" entry is empty.
    QString selectedType() const;
    // Several documents at once (an open panel).
    void setAllowsMultipleSelection(bool flag);

    // Opens the panel; the handler gets true with the chosen URLs, false on Cancel, once
    // the panel has closed; the panel is freed after the handler.
    void begin(std::function<void(bool accepted)> handler);
    // The answer: the files or packages chosen; for a save panel one URL, its name given
    // the type's extension.
    const QList<QUrl>& URLs() const { return m_urls; }
    QUrl URL() const { return m_urls.isEmpty() ? QUrl() : m_urls.first(); }
    // The replace question while it is up (tests answer it).
    QMessageBox* replaceQuestion() const { return m_replaceQuestion; }

    // The name with the type's extension (see above).
    static QString fileNameForType(const QString& name, const DocumentType& type);
    // "~" and "~/Documents" (and paths below them) as folders of this desktop.
    static QString expandedFolderPath(const QString& path);
    static QString documentsFolder();

    void accept() override;

private:
    const DocumentType* typeOfFilterIndex(int index) const;
    int filterIndexOfSelected() const;
    bool isPackagePath(const QString& path) const;
    void packageEntered(const QString& path);
    void currentPathChanged(const QString& path);
    void finishSave(const QString& path);

    Mode m_mode;
    std::vector<DocumentType> m_types;
    bool m_hasAllFilter = false;
    QList<QUrl> m_urls;
    QPointer<QMessageBox> m_replaceQuestion;
    QAbstractFileIconProvider* m_iconProvider = nullptr;
};

}  // namespace platform

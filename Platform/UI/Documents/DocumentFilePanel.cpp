/*
 * Lays Qt's own file dialog out as an open or save panel for a list of document types and turns
 * the user's choice into the URLs in m_urls. begin() shows it and returns at once. Pressing the
 * button leads to accept(), which enters a folder, refuses, asks about replacing or closes the
 * panel; a package entered by double click takes the shortcut through packageEntered(). The
 * closing then reaches the handler through the event queue. The type list, the name filters and
 * m_hasAllFilter have to stay in step, since the chosen type is found by its position among the
 * filters.
 */
#include <Platform/UI/Documents/DocumentFilePanel.h>

#include <Platform/Core/Bundle.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// Reads the text as UTF-8, which the curly quotes in the replace question need.
QString localized(const char* text)
{
    return Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// Shows the folders of package types as files of their type. One for the process: the
// dialog's model keeps the provider it was given, so it must outlive every panel.
class PackageIconProvider : public QFileIconProvider {
public:
    static PackageIconProvider& shared()
    {
        static PackageIconProvider* provider = new PackageIconProvider();   // kept for the process
        return *provider;
    }

    // Extensions are stored in lower case and looked up in lower case, so "Notes.PKG" and
    // "notes.pkg" count alike. What is added stays for the life of the process, and adding a type
    // again just overwrites its name.
    void addPackageType(const DocumentType& type)
    {
        for (const QString& extension : type.extensions)
            m_typeNames.insert(extension.toLower(), type.name);
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (isPackage(info))
            return QFileIconProvider::icon(QAbstractFileIconProvider::File);
        return QFileIconProvider::icon(info);
    }
    // Restated because overriding the other icon() would hide this overload for calls made through
    // this class.
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QString type(const QFileInfo& info) const override
    {
        if (isPackage(info))
            return m_typeNames.value(info.suffix().toLower());
        return QFileIconProvider::type(info);
    }

private:
    // The folder test matters: a plain file that happens to carry a package extension keeps its
    // ordinary icon and type.
    bool isPackage(const QFileInfo& info) const
    {
        return info.isDir() && !info.suffix().isEmpty() && m_typeNames.contains(info.suffix().toLower());
    }

    QHash<QString, QString> m_typeNames;
};

// Builds a filter in the form Qt parses: the name "Text" with the extensions txt and text gives
// "Text (*.txt *.text)".
QString nameFilterOf(const QString& name, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
}

}  // namespace

// The body has to read m_types, because the parameter `types` has already been moved from when it
// runs.
DocumentFilePanel::DocumentFilePanel(Mode mode, QWidget* window, std::vector<DocumentType> types)
    : QFileDialog(window), m_mode(mode), m_types(std::move(types))
{
    // Set before the other properties, as Qt asks. The panel also depends on it later: the
    // "treeView" and "fileNameEdit" children it looks up belong to Qt's own dialog, not to a
    // native one.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Replacing is asked by the panel itself, as a sheet (the dialog's own question
    // would run a nested event loop).
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    setWindowTitle(mode == Mode::Save ? localized("Save") : localized("Open"));

    for (const DocumentType& type : m_types)
        if (type.isPackage)
            PackageIconProvider::shared().addPackageType(type);
    setIconProvider(&PackageIconProvider::shared());

    QStringList filters;
    // With a single type a joint entry would only repeat it, so the filters then match m_types
    // index for index. With two or more, the joint entry takes index 0 and each type moves up by
    // one; m_hasAllFilter records that shift for setSelectedType() and typeOfFilterIndex().
    if (mode == Mode::Open && m_types.size() > 1) {
        QStringList all;
        for (const DocumentType& type : m_types)
            all.append(type.extensions);
        filters.append(nameFilterOf(localized("All Documents"), all));
        m_hasAllFilter = true;
    }
    for (const DocumentType& type : m_types)
        filters.append(nameFilterOf(type.name.isEmpty() ? type.identifier : type.name, type.extensions));
    setNameFilters(filters);

    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) { packageEntered(path); });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { currentPathChanged(path); });
    if (mode == Mode::Save) {
        // A type chosen in the pop-up gives the name its extension at once.
        connect(this, &QFileDialog::filterSelected, this, [this] {
            const DocumentType* type = typeOfFilterIndex(filterIndexOfSelected());
            const QString name = nameFieldStringValue().trimmed();
            if (type && !name.isEmpty())
                setNameFieldStringValue(fileNameForType(name, *type));
        });
    }
    // The name takes the room the other columns leave, and they are wide enough for
    // "Notes Package" and a whole date.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // Otherwise the last column would also stretch and share the room meant for the name.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // The first entry is a placeholder, as column 0 stretches and the loop starts at 1. The
        // loop also stops at the header's own count, so a view with fewer columns is not asked for
        // sections it lacks.
        const int widths[] = {0, 80, 140, 150};
        for (int column = 1; column < 4 && column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, widths[column]);
        }
    }
    resize(720, 440);
}

DocumentFilePanel::~DocumentFilePanel() = default;

// ---- Settings

void DocumentFilePanel::setDirectoryPath(const QString& path)
{
    setDirectory(expandedFolderPath(path));
}

// Writes straight into the dialog's name field, found by its Qt object name; selectFile() is the
// fallback when there is no such child.
void DocumentFilePanel::setNameFieldStringValue(const QString& name)
{
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(name);
    else
        selectFile(name);
}

// Gives the text as it stands in the field, untrimmed and without the type's extension added;
// callers trim it themselves.
QString DocumentFilePanel::nameFieldStringValue() const
{
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return field->text();
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
}

// An identifier that is not in the list leaves the pop-up as it was. For the type at index 2, the
// filter taken is number 3 when the joint entry exists and number 2 when it doesn't.
void DocumentFilePanel::setSelectedType(const QString& identifier)
{
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i].identifier == identifier) {
            selectNameFilter(nameFilters().value(int(i) + (m_hasAllFilter ? 1 : 0)));
            return;
        }
    }
}

QString DocumentFilePanel::selectedType() const
{
    const DocumentType* type = typeOfFilterIndex(filterIndexOfSelected());
    return type ? type->identifier : QString();
}

// Ignored for a save panel, whose AnyFile mode has to stay so that a name not yet on disk can be
// given.
void DocumentFilePanel::setAllowsMultipleSelection(bool flag)
{
    if (m_mode == Mode::Open)
        setFileMode(flag ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

// Found by comparing filter texts; -1 when the selected text is not in the list, which
// typeOfFilterIndex() turns into null.
int DocumentFilePanel::filterIndexOfSelected() const
{
    return int(nameFilters().indexOf(selectedNameFilter()));
}

// Null for the joint entry (0 - 1 = -1) and for an index out of range. The pointer leads into
// m_types, so it is good for as long as the panel lives.
const DocumentType* DocumentFilePanel::typeOfFilterIndex(int index) const
{
    const int typeIndex = index - (m_hasAllFilter ? 1 : 0);
    if (typeIndex < 0 || typeIndex >= int(m_types.size()))
        return nullptr;
    return &m_types[std::size_t(typeIndex)];
}

// True just for an existing folder whose suffix belongs to one of this panel's package types. A
// package still to be created is therefore not one yet, and its typed name goes through the
// ordinary save path.
bool DocumentFilePanel::isPackagePath(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.isDir() || info.suffix().isEmpty())
        return false;
    for (const DocumentType& type : m_types)
        if (type.isPackage)
            for (const QString& extension : type.extensions)
                if (extension.compare(info.suffix(), Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

// ---- Running

void DocumentFilePanel::begin(std::function<void(bool accepted)> handler)
{
    QWidget* window = parentWidget();
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Told once: by the answer, or as a Cancel when the panel goes unanswered (its
    // window went), so a flow waiting for it never hangs.
    auto told = std::make_shared<bool>(false);
    // `finished` comes for both accepting and cancelling. Setting the shared flag here keeps the
    // `destroyed` connection below from answering a second time when the panel is freed.
    connect(this, &QDialog::finished, this, [this, told, handler](int result) {
        if (*told)
            return;
        *told = true;
        // After the panel has gone, and then the panel is freed: the answer may write
        // for a while, present errors or close the window the panel sits on.
        QPointer<DocumentFilePanel> panel(this);
        // Queued on the application rather than on the panel, so the answer arrives even if the
        // panel is destroyed first. The handler runs before deleteLater(), which lets it still
        // read URL() and selectedType().
        QMetaObject::invokeMethod(QCoreApplication::instance(), [panel, handler, accepted = result == QDialog::Accepted] {
            if (handler)
                handler(accepted);
            if (panel)
                panel->deleteLater();
        }, Qt::QueuedConnection);
    });
    // Works with its captured values alone: by the time `destroyed` is emitted, the panel's own
    // members are gone.
    connect(this, &QObject::destroyed, [told, handler] {
        if (*told)
            return;
        *told = true;
        if (handler)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handler] { handler(false); }, Qt::QueuedConnection);
    });
    open();
    if (window) {
        // Along the top of the document window, as sheets are.
        const QRect parent = window->geometry();
        // Done after open(), when the panel has its frame. A frame 720 wide over a window at x =
        // 100 that is 1000 wide goes to 100 + (1000 - 720) / 2 = 240. A panel wider than its
        // window sticks out equally on both sides.
        move(parent.x() + (parent.width() - frameGeometry().width()) / 2, parent.y());
    }
}

// The dialog reports this after it has already gone into the folder, hence the step back to the
// parent. An open panel then finishes at once; a save panel just takes the name, so the user still
// has to press Save and answer the replace question.
void DocumentFilePanel::packageEntered(const QString& path)
{
    if (!isPackagePath(path))
        return;
    // A package is a document, not a folder to look into: back to where it lies, and
    // take it.
    const QFileInfo info(path);
    setDirectory(info.absolutePath());
    setNameFieldStringValue(info.fileName());
    if (m_mode == Mode::Open) {
        m_urls = {QUrl::fromLocalFile(info.absoluteFilePath())};
        // Calls QDialog's version to close directly: m_urls is already set, and this class's
        // accept() would work the selection out again.
        QDialog::accept();
    }
}

void DocumentFilePanel::currentPathChanged(const QString& path)
{
    // The dialog leaves folders out of the name field; a package is chosen like a file.
    if (isPackagePath(path))
        setNameFieldStringValue(QFileInfo(path).fileName());
}

// Runs when the user confirms. Each branch either leaves the panel open (a folder to enter, a
// missing file, an empty name, a question to answer) or sets m_urls and closes through
// QDialog::accept(), which skips QFileDialog's own checks.
void DocumentFilePanel::accept()
{
    // While the replace question is up, a second confirmation would otherwise put another one on
    // top.
    if (m_replaceQuestion)
        return;
    const QDir folder = directory();
    if (m_mode == Mode::Open) {
        QStringList paths;
        const QString typed = nameFieldStringValue().trimmed();
        const QStringList chosen = selectedFiles();
        // The typed text counts only when the dialog reports no selection; "notes.txt" is then
        // looked for in the folder shown.
        for (const QString& path : chosen.isEmpty() && !typed.isEmpty() ? QStringList{folder.absoluteFilePath(typed)} : chosen) {
            const QFileInfo info(path);
            if (info.isDir() && !isPackagePath(path)) {
                QFileDialog::accept();   // into the folder
                return;
            }
            // One missing entry stops the whole selection. m_urls is filled after the loop, so a
            // refused attempt leaves no partial answer in it.
            if (!info.exists())
                return;   // nothing to open: the panel stays as it is
            paths.append(info.absoluteFilePath());
        }
        if (paths.isEmpty())
            return;
        m_urls.clear();
        for (const QString& path : paths)
            m_urls.append(QUrl::fromLocalFile(path));
        QDialog::accept();
        return;
    }

    QString name = nameFieldStringValue().trimmed();
    if (name.isEmpty())
        return;
    // Tests the name as typed, before an extension is added; otherwise typing the folder name
    // "Work" would lead to saving "Work.txt" instead of going into the folder.
    const QFileInfo typed(folder.absoluteFilePath(name));
    if (typed.isDir() && !isPackagePath(typed.filePath())) {
        // A folder's name typed: go into it.
        setDirectory(typed.absoluteFilePath());
        setNameFieldStringValue(QString());
        return;
    }
    // The extension has to be settled before the existence test, so that the question concerns the
    // file really written: "Report" saved as a txt type is checked as "Report.txt".
    if (const DocumentType* type = typeOfFilterIndex(filterIndexOfSelected()))
        name = fileNameForType(name, *type);
    const QString path = folder.absoluteFilePath(name);
    if (!QFileInfo::exists(path)) {
        finishSave(path);
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Warning, localized("Save"),
                                     localized("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
                                     QMessageBox::NoButton, this);
    question->setInformativeText(localized("Replacing it will overwrite its current contents."));
    QPushButton* replace = question->addButton(localized("Replace"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(localized("Cancel"), QMessageBox::RejectRole);
    // Cancel answers both Return and Escape, so replacing takes a deliberate choice of the other
    // button.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    m_replaceQuestion = question;
    connect(question, &QMessageBox::finished, this, [this, question, replace, path] {
        // Compares the button itself, because the result code of a message box says nothing
        // dependable about buttons added with custom texts.
        const bool replacing = question->clickedButton() == replace;
        // Cleared by hand since the box is deleted somewhat later; until then accept() would go on
        // ignoring the user after a Cancel.
        m_replaceQuestion = nullptr;
        if (replacing)
            finishSave(path);
    });
    question->open();
}

// The single way a save panel gets its URL, reached when the path is free or its replacement has
// been confirmed.
void DocumentFilePanel::finishSave(const QString& path)
{
    m_urls = {QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())};
    QDialog::accept();
}

// ---- Names and folders

QString DocumentFilePanel::fileNameForType(const QString& name, const DocumentType& type)
{
    // A type without extensions has nothing to add, so the name is kept whatever it ends in.
    if (type.extensions.isEmpty())
        return name;
    const QString extension = type.extensions.first();
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot (-1), a leading dot (0) or a trailing one means there is no suffix to judge, so
    // ".profile" becomes ".profile.txt".
    if (dot <= 0 || dot == name.size() - 1)
        return name + u'.' + extension;
    const QString suffix = name.mid(dot + 1);
    // Any of the type's extensions will do, in any case; the first one is used just for names that
    // need a new one.
    for (const QString& own : type.extensions)
        if (own.compare(suffix, Qt::CaseInsensitive) == 0)
            return name;
    // Replaced only when it is some kind of file's extension; otherwise the dot is part
    // of the name.
    static const QMimeDatabase database;
    // The suffix is looked up behind a neutral "x." so the rest of the name cannot influence the
    // match; an unknown one gives an empty list. For a txt type, "photo.png" has its dot at 5 and
    // a known suffix, so left(6) + "txt" makes "photo.txt".
    const bool known = !suffix.contains(u' ') && std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetter(); })
                       && !database.mimeTypesForFileName(QStringLiteral("x.") + suffix).isEmpty();
    return known ? name.left(dot + 1) + extension : name + u'.' + extension;
}

// Falls back to the home folder when the desktop names no documents folder.
QString DocumentFilePanel::documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString DocumentFilePanel::expandedFolderPath(const QString& path)
{
    static const QString documents = QStringLiteral("~/Documents");
    // Tested before the plain "~/", which would match these paths too. "~/Documents/Work" keeps
    // what follows the first 11 characters, "/Work". The slash in the test sends "~/DocumentsOld"
    // on to the home folder rule.
    if (path == documents || path.startsWith(documents + u'/'))
        return documentsFolder() + path.mid(documents.size());
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    // Other paths pass through unchanged, including the "~name" form.
    return path;
}

}  // namespace platform

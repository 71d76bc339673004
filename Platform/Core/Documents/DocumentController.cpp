/*
 * Turns URLs and type names into documents and keeps track of the ones that are open. Opening runs
 * in a fixed order: the list is searched for the file first, then the type is found, the factory
 * makes the document, the document reads its contents, and only then is it listed, so a failed
 * open leaves no entry behind. The type table drives type detection and the default type, and the
 * pool of untitled numbers stands apart from the list.
 */
#include <Platform/Core/Documents/DocumentController.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/Document.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

// The description doubles as the key into the main bundle's strings, so callers pass plain English
// text. The path is recorded for local files only; an empty URL gives an error without one.
Error controllerError(qint32 code, const char* description, const QUrl& url)
{
    QVariantMap info;
    info.insert(NSLocalizedDescriptionKey, Bundle::mainBundle().localizedString(QString::fromUtf8(description)));
    if (url.isLocalFile())
        info.insert(NSFilePathErrorKey, url.toLocalFile());
    return Error(DocumentErrorDomain, code, info);
}

// The path that names the file whatever the spelling: links resolved where the file
// exists, else the cleaned absolute path.
QString canonicalPathOf(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    // canonicalFilePath() is empty for a file that does not exist, hence the fallback, which keeps
    // a document whose file has since been deleted comparable by path.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

DocumentController::DocumentController() = default;
DocumentController::~DocumentController() = default;

const ClassInfo& DocumentController::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<DocumentController, Object>("DocumentController").build();
    return info;
}

std::shared_ptr<DocumentController> DocumentController::sharedDocumentController()
{
    static const std::shared_ptr<DocumentController> shared = std::make_shared<DocumentController>();
    return shared;
}

// --- Document types

void DocumentController::setDocumentTypes(std::vector<DocumentType> types)
{
    m_types = std::move(types);
}

// Identifiers are tried over the whole table before names, so a type whose name equals another
// type's identifier cannot shadow it. The result points into m_types and is good only until
// setDocumentTypes replaces the table.
const DocumentType* DocumentController::documentTypeNamed(const QString& identifierOrName) const
{
    for (const DocumentType& type : m_types) {
        if (type.identifier == identifierOrName)
            return &type;
    }
    for (const DocumentType& type : m_types) {
        // A nameless type is skipped, or an empty search text would match it.
        if (!type.name.isEmpty() && type.name == identifierOrName)
            return &type;
    }
    return nullptr;
}

QString DocumentController::typeIdentifierForName(const QString& identifierOrName) const
{
    const DocumentType* type = documentTypeNamed(identifierOrName);
    return type ? type->identifier : identifierOrName;
}

// Table order decides, and an empty string means that no type is writable.
QString DocumentController::defaultType() const
{
    for (const DocumentType& type : m_types) {
        if (type.isWritable)
            return type.identifier;
    }
    return QString();
}

// The extension is tried before the signature, so a file with a known extension is never opened
// here. An empty result means failure, which openDocumentWithContentsOfURL relies on.
QString DocumentController::typeForContentsOfURL(const QUrl& url, Error* error) const
{
    if (!url.isLocalFile()) {
        setError(error, controllerError(DocumentErrorFileReadUnsupportedType, "Only files can be opened.", url));
        return QString();
    }
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) {
        setError(error, controllerError(DocumentErrorFileReadNoSuchFile, "The file doesn't exist.", url));
        return QString();
    }
    const bool folder = info.isDir();
    // suffix() is the part after the last dot: "a.tar.gz" gives "gz", so table entries must be
    // single extensions.
    const QString extension = info.suffix();
    if (!extension.isEmpty()) {
        for (const DocumentType& type : m_types) {
            // A folder can match only package types and a plain file only the others, whatever the
            // extension says.
            if (type.isPackage != folder)
                continue;
            for (const QString& candidate : type.extensions) {
                if (candidate.compare(extension, Qt::CaseInsensitive) == 0)
                    return type.identifier;
            }
        }
    }
    if (!folder) {
        // One read serves all signatures: with signatures of 4 and 8 bytes, 8 bytes are read. A
        // shorter file yields fewer, and a longer signature then simply fails to match.
        qsizetype longest = 0;
        for (const DocumentType& type : m_types)
            longest = std::max(longest, type.magic.size());
        if (longest > 0) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray head = file.read(longest);
                for (const DocumentType& type : m_types) {
                    // Every array starts with an empty one, so types without a signature must be
                    // passed over. Where two signatures fit, the earlier type in the table wins.
                    if (!type.isPackage && !type.magic.isEmpty() && head.startsWith(type.magic))
                        return type.identifier;
                }
            }
        }
    }
    setError(error, controllerError(DocumentErrorFileReadUnsupportedType, "The document is of a kind that cannot be opened.", url));
    return QString();
}

// --- Making documents

std::shared_ptr<Document> DocumentController::makeDocumentOfType(const QString& type, Error* error)
{
    // The factory is given the identifier even when the caller used the type's name. A missing
    // factory and one that returns null end in the same error.
    std::shared_ptr<Document> document = m_factory ? m_factory(typeIdentifierForName(type)) : nullptr;
    if (!document) {
        setError(error, controllerError(DocumentErrorFileReadUnsupportedType, "Documents of this kind cannot be made.", QUrl()));
        return nullptr;
    }
    // The controller is set before any contents are made or read, so the document can already ask
    // it about types then. shared_from_this() needs this controller to be owned by a shared_ptr.
    document->setDocumentController(std::static_pointer_cast<DocumentController>(shared_from_this()));
    return document;
}

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& type, Error* error)
{
    std::shared_ptr<Document> document = makeDocumentOfType(type, error);
    if (document && !document->initWithType(typeIdentifierForName(type), error)) {
        // close() also gives back an untitled number the document may have taken during its failed
        // start.
        document->close();
        return nullptr;
    }
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* error)
{
    const QString identifier = typeIdentifierForName(type);
    std::shared_ptr<Document> document = makeDocumentOfType(identifier, error);
    if (!document)
        return nullptr;
    // The URL and type are in place before the read, so a subclass's readFromURL can already
    // consult them.
    document->setFileURL(url);
    document->setFileType(identifier);
    if (!document->readFromURL(url, identifier, error)) {
        document->close();
        return nullptr;
    }
    return document;
}

std::shared_ptr<Document> DocumentController::openUntitledDocument(Error* error)
{
    std::shared_ptr<Document> document = makeUntitledDocumentOfType(defaultType(), error);
    if (document)
        addDocument(document);
    return document;
}

std::shared_ptr<Document> DocumentController::openDocumentWithContentsOfURL(const QUrl& url, Error* error)
{
    // A file that is already open gives back the same document, without reading it again or
    // touching the error.
    if (std::shared_ptr<Document> open = documentForURL(url))
        return open;
    const QString type = typeForContentsOfURL(url, error);
    if (type.isEmpty())
        return nullptr;
    std::shared_ptr<Document> document = makeDocumentWithContentsOfURL(url, type, error);
    if (document)
        addDocument(document);
    return document;
}

// --- Open documents

void DocumentController::addDocument(const std::shared_ptr<Document>& document)
{
    // Null and already listed documents are ignored, so adding twice is harmless.
    if (document && std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
        m_documents.push_back(document);
}

// Matches by address. The list may hold the last reference, in which case the document is
// destroyed here; a caller that still needs it must keep its own shared_ptr.
void DocumentController::removeDocument(const Document& document)
{
    std::erase_if(m_documents, [&](const std::shared_ptr<Document>& listed) { return listed.get() == &document; });
}

std::shared_ptr<Document> DocumentController::documentForURL(const QUrl& url) const
{
    if (!url.isLocalFile())
        return nullptr;
    const QString path = canonicalPathOf(url);
    for (const std::shared_ptr<Document>& document : m_documents) {
        // Untitled documents have no local file URL and are left out of the comparison.
        if (document->fileURL().isLocalFile() && canonicalPathOf(document->fileURL()) == path)
            return document;
    }
    return nullptr;
}

// --- Untitled names

int DocumentController::takeUntitledNumber()
{
    // Gaps are filled first: with 1 and 3 taken the result is 2.
    int number = 1;
    while (m_untitledNumbers.count(number))
        ++number;
    m_untitledNumbers.insert(number);
    return number;
}

void DocumentController::releaseUntitledNumber(int number)
{
    m_untitledNumbers.erase(number);
}

QString DocumentController::untitledName(int number)
{
    const QString untitled = Bundle::mainBundle().localizedString(QStringLiteral("Untitled"));
    return number <= 1 ? untitled : QStringLiteral("%1 %2").arg(untitled).arg(number);
}

}  // namespace platform

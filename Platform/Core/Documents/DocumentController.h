#pragma once

// The window-less half of the document controller: the application's table of document
// types, the type of a file, the making of documents (untitled, opened once per file,
// or hidden ones that other code reads a file with), the list of open documents and the
// numbers of untitled names.
//
// Main thread only.

#include <Platform/Core/Documents/DocumentType.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Object.h>

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace platform {

class Document;

class DocumentController : public Object {
public:
    DocumentController();
    ~DocumentController() override;
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The process's controller, made at first use.
    static std::shared_ptr<DocumentController> sharedDocumentController();

    // --- Document types

    const std::vector<DocumentType>& documentTypes() const { return m_types; }
    void setDocumentTypes(std::vector<DocumentType> types);
    // The type whose identifier or name this is; null for none.
    const DocumentType* documentTypeNamed(const QString& identifierOrName) const;
    // The identifier of a type given by identifier or name; the text itself when the
    // table has no such type.
    QString typeIdentifierForName(const QString& identifierOrName) const;
    // The first writable type: what new documents are.
    QString defaultType() const;
    // The type of the file or folder at the URL: by its extension among the types of its
    // kind (file or package), else, for a file, by the signature it begins with. Null
    // with an error when it is none of the table's types or cannot be read.
    QString typeForContentsOfURL(const QUrl& url, Error* error) const;

    // --- Making documents

    // Makes a document of the class the application uses for the type (a subclass of
    // Document), or null.
    using DocumentFactory = std::function<std::shared_ptr<Document>(const QString& type)>;
    void setDocumentFactory(DocumentFactory factory) { m_factory = std::move(factory); }
    std::shared_ptr<Document> makeDocumentOfType(const QString& type, Error* error);

    // A new untitled document of the type (its initWithType), not yet listed; null with
    // the document's error when it could not make its first contents.
    std::shared_ptr<Document> makeUntitledDocumentOfType(const QString& type, Error* error);
    // A document read from the URL, not listed: importing and the like read a second
    // document this way, and close it when done.
    std::shared_ptr<Document> makeDocumentWithContentsOfURL(const QUrl& url, const QString& type, Error* error);
    // An untitled document of the default type, listed.
    std::shared_ptr<Document> openUntitledDocument(Error* error);
    // The open document of the file when there is one; else a document read from it
    // (its type found from the file), listed.
    std::shared_ptr<Document> openDocumentWithContentsOfURL(const QUrl& url, Error* error);

    // --- Open documents

    const std::vector<std::shared_ptr<Document>>& documents() const { return m_documents; }
    void addDocument(const std::shared_ptr<Document>& document);
    void removeDocument(const Document& document);
    // The listed document of that file (the same file under any spelling of its path).
    std::shared_ptr<Document> documentForURL(const QUrl& url) const;

    // --- Untitled names

    // The lowest number no untitled document holds; given back when that document
    // closes or gets a file. 1 is "Untitled", n "Untitled n".
    int takeUntitledNumber();
    void releaseUntitledNumber(int number);
    static QString untitledName(int number);

private:
    std::vector<DocumentType> m_types;
    DocumentFactory m_factory;
    std::vector<std::shared_ptr<Document>> m_documents;
    std::set<int> m_untitledNumbers;
};

}  // namespace platform

#pragma once

// Reads a comic document's package: checks that the folder is a document of a version
// this program understands, decodes the script and the comic, takes the page thumbnails
// into the document's working storage, connects the comic's pictures, localizes a
// template, and restores the pages whose thumbnails were out of date.
//
// Everything read stays inside the package and the working storage: names from the
// package that name files are checked, thumbnails are copied as plain files only.

#include <Application/Documents/Files/PageThumbnails.h>

#include <Platform/Core/Error.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Dodud;
class Element;
class Script;

namespace ToonfoldDocuments {

// Errors about what a package holds.
inline const QString ContentErrorDomain = QStringLiteral("com.zorvane.toonfold");
inline const QString InvalidFileReason = QStringLiteral("It doesn't seem to be a valid Toonfold file.");
inline const QString NewerVersionReason = QStringLiteral("This file was created with a more recent version of Toonfold.");
inline const QString UnloadableDataReason = QStringLiteral("Unable to load the Toonfold data file.");

// A member of a package kept as its bytes (a name directly in the package).
struct KeptMember {
    QString name;
    QByteArray bytes;
};

class PackageReader {
public:
    struct Options {
        QString workingStorage;     // the document's; its "Images" and "Thumbnails" are filled
        bool isTemplate = false;    // a template: its pictures become the document's, its texts are localized
        // Elements on the clipboard whose pictures must stay (the clipboard's hook).
        std::function<std::vector<std::shared_ptr<Element>>(Dodud&)> pasteboardElements;
    };
    struct Result {
        std::shared_ptr<Dodud> dodud;    // null: a document of a script alone
        std::shared_ptr<Script> script;
        QByteArray scriptRTF;
        QList<qint64> dirtyPages;        // indexes, each once, of pages to render again
        platform::ValueList warnings;    // problems that did not stop the open
        // A template's template-page thumbnails, held in memory, with their files' bytes.
        std::vector<PageThumbnails::HeldThumbnail> heldThumbnails;
        // Members that are there but did not read (each also a warning), with their
        // bytes: a save writes them back as they stand where it has nothing of the
        // document's own to put in their place, so that no default replaces them.
        std::vector<KeptMember> keptMembers;
        // The encoding of the script made in place of a "script.xml" that did not read:
        // while the script still encodes so, the save keeps the stored file.
        QByteArray placeholderScriptXML;
    };

    PackageReader() = delete;

    static bool isValidTFDocFile(const QString& path);
    static bool isSupportedDocumentVersion(const QString& path);
    // The whole read; none with the error (a content error) when the package cannot open.
    static std::optional<Result> readPackageFromPath(const QString& path, const Options& options,
                                                     platform::Error* error = nullptr);
    // A template's translation table ("Localizable.strings" among its resources), applied
    // to the comic; a table that cannot be read leaves the comic as it is.
    static bool localizeTemplate(const QString& path, Dodud& dodud);
    // The package's resource of that name: in the folder of the user's language, then the
    // English one, then "Contents/Resources", then the package itself; null when none.
    static QString resourcePath(const QString& path, const QString& name);
};

}  // namespace ToonfoldDocuments

#pragma once

// Writes a comic document into a package folder: "Contents/PkgInfo", "Info.plist", the
// script ("script.rtf", "script.xml"), and with a comic its index ("index.xml.gz"), its
// pictures ("Images"), the Quick Look image, the page thumbnails and, when asked for,
// the page masks. A document without a comic gets the script's Quick Look image instead.
//
// The writer writes only into the folder it is given, which a save makes fresh beside the
// last good package (platform::SafeReplacement) and swaps in when the write succeeded, so
// a failed write never leaves a half-written package in the document's place. Pictures
// that did not change since the last good package are linked from it, not copied again.

#include <Application/Documents/Files/SaveProgress.h>

#include <Platform/Core/Error.h>
#include <ZVFoundation/XML/ZVGzipMemberCache.h>
#include <ZVFoundation/XML/ZVXMLRecordedValue.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dodud;
class HVPageImager;
class Page;
class Script;
class ZVImage;

namespace ToonfoldDocuments {

class PackageWriter {
public:
    // What tells a comic unchanged between two saves: two equal editions of one comic
    // mean that its undo tracking stayed on and nothing changed in between that its undo
    // manager, its document or its styles could see, and that no drawing wrote a stored
    // field back (DodudDocument::modelEdition).
    struct Edition {
        std::uint64_t trackingSessions = 0; // Dodud::undoTrackingSessionCount
        std::uint64_t undoEvents = 0;       // the undo manager's changeEventCount (every
                                            // change the tracking registers, coalesced too)
        std::uint64_t documentEvents = 0;   // the document's changeEventCount
        std::uint64_t styleRevisions = 0;   // the sum of the styles' revisions
        std::uint64_t drawnWrites = 0;      // Element::drawnFieldWrites
        bool operator==(const Edition&) const = default;
    };

    // What one save leaves for the next (the document keeps it): the first page's
    // thumbnail when the Quick Look image was made, so that a save in which that page
    // did not change takes the last package's image instead of rendering it again.
    struct Memo {
        std::weak_ptr<ZVImage> quickLookThumbnail;
        // The Quick Look image that save wrote, for a package that has no last package
        // beside it to link from (an archive's, written into a fresh folder each time).
        QByteArray quickLookPNG;
        // A file as it stood when it was written or linked: same file system, file,
        // size and modification time. Writers never write into a file that a package
        // may share: they put a new file in its place, which changes these.
        struct FileStamp {
            quint64 device = 0, inode = 0;
            qint64 size = -1, modified = 0;
            bool operator==(const FileStamp&) const = default;
        };
        // Per thumbnail name: the working storage's file and the package's file that
        // held the same bytes at the last save, so that the next save links the
        // package's file again without reading either.
        struct SameThumbnail {
            FileStamp working, packaged;
        };
        QHash<QString, SameThumbnail> thumbnails;
        // Thumbnails held in memory with the bytes of the file they were read from (a
        // template's template pages): saved as those bytes while the page still holds
        // that picture.
        struct HeldThumbnail {
            std::weak_ptr<ZVImage> picture;
            QByteArray jpeg;
        };
        std::vector<HeldThumbnail> heldThumbnails;
        // Members of the package opened that did not read, as their bytes: written
        // back as they stand where the document has nothing of its own in their place
        // (an index that did not read, for a document that still has no comic; a
        // "script.xml" that did not read, while the script still encodes as the
        // placeholder made for it, placeholderScriptXML).
        struct KeptMember {
            QString name;
            QByteArray bytes;
        };
        std::vector<KeptMember> keptMembers;
        QByteArray placeholderScriptXML;
        // The last index's text in stretches of pages with their gzip members: a save
        // compresses only the stretches whose bytes changed.
        ZVGzipMemberCache index{QByteArrayLiteral("<tf:Page ")};
        // The last index's text of the pages, and the comic and edition it was written
        // from: a save of that comic at that edition takes the text instead of encoding
        // every page again, where the text before the pages leaves the writer as it did
        // then (ZVXMLRecordedValue).
        Memo();
        ZVXMLRecordedValue pages;
        std::weak_ptr<Dodud> pagesComic;
        std::optional<Edition> pagesEdition;
        bool tookPages = false;   // the last save took them
    };

    // What the document hands the writer.
    struct Source {
        std::shared_ptr<Dodud> dodud;              // null: a document of a script alone
        std::shared_ptr<Script> script;
        QByteArray scriptRTF;                      // the script editor's RTF; empty: none
        QByteArray scriptThumbnailPNG;             // the script's Quick Look image
        std::shared_ptr<HVPageImager> thumbnailer; // the document's page thumbnailer
        QString workingStorage;                    // its "Thumbnails" gets the same files
        QString lastPackagePath;                   // the last good package, or empty
        // The document's dirty-page set: whether a page is in it, and taking it out.
        std::function<bool(const std::shared_ptr<Page>&)> isDirty;
        std::function<void(const std::shared_ptr<Page>&)> markWritten;
        bool isTemplate = false;                   // saved as the template type
        bool isArchive = false;                    // the package goes into an archive next
        bool emitPanelpop2Mask = false;            // the hidden user default of that name
        SaveProgress progress;
        std::shared_ptr<Memo> memo;
        // The comic's edition now; none when it cannot be told (then every page is
        // encoded).
        std::optional<Edition> modelEdition;
        // A thumbnail file of that name was written: cached pictures of it are stale.
        std::function<void(const QString& name)> thumbnailWritten;
        // The document's thumbnail timer: stopped for the write, started again on every
        // way out of it.
        std::function<void()> disableSyncTimers;
        std::function<void()> enableSyncTimers;
        // The pages pane shows the new thumbnails.
        std::function<void()> syncPageIconView;
    };

    PackageWriter() = delete;

    // The whole write. False with the error of the step that failed (none for a coder's
    // failure or an exception, which are logged).
    static bool savePackageToPath(const Source& source, const QString& path, platform::Error* error = nullptr);

    // The steps, for the archive and template writers.
    static bool writeInfoPList(const Source& source, const QString& path, platform::Error* error);
    static bool saveScriptToPath(const Source& source, const QString& path, platform::Error* error);
    static bool saveDodudToPath(const Source& source, const QString& path, platform::Error* error);
    static bool writePageThumbnailsToPath(const Source& source, const QString& path, platform::Error* error);
    // One page's thumbnail into the working storage's and the package's folders; `same`
    // gets the pair of files that then hold the same bytes.
    static bool saveThumbnail(const Source& source, const std::shared_ptr<Page>& page, bool dirty, const QString& name,
                              const QString& working, const QString& package, QHash<QString, Memo::SameThumbnail>* same,
                              platform::Error* error);
    static bool addQuickLookThumbnailToPath(const Source& source, const QString& path, platform::Error* error);
};

}  // namespace ToonfoldDocuments

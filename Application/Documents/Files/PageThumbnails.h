#pragma once

// The pictures of a comic's pages in its package: the page and template-page thumbnails
// ("Thumbnails/Page-001.jpg", ...), the Quick Look image ("QuickLook/Thumbnail.png", the
// first page fitted into 512 x 512) and the page masks of the sibling product
// ("Masks/Page-001.png" and "Masks/Page-001@2x.png"), all rendered by the document's page
// thumbnailer; and reading the thumbnails back when a package opens.
//
// The thumbnailer's icon rectangle and modes are changed only for one call and put back
// before it returns. Main thread only.

#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class Dodud;
class HVPageImager;
class Page;
class ZVImage;

namespace ToonfoldDocuments {

inline const QString ThumbnailsFolderName = QStringLiteral("Thumbnails");
inline const QString QuickLookFolderName = QStringLiteral("QuickLook");
inline const QString QuickLookFileName = QStringLiteral("Thumbnail.png");
inline const QString MasksFolderName = QStringLiteral("Masks");
// The side of the square the Quick Look image is fitted into.
inline constexpr double QuickLookSide = 512;

class PageThumbnails {
public:
    PageThumbnails() = delete;

    // "Page-%03d" with the index from 1 (at least three digits, never cut), with the
    // extension when one is given; "TemplatePage-%03d" likewise; the masks' names.
    static QString pageName(qint64 number, const QString& extension = QString());
    static QString templatePageName(qint64 number, const QString& extension = QString());
    static QString maskName(qint64 number, bool doubleSize);

    // Renders the page in high quality; unless it is for Quick Look, the picture becomes
    // the page's thumbnail. Null when the rendering fails.
    static std::shared_ptr<ZVImage> updateThumbnailForSavingPage(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page,
                                                                 bool forQuickLook);
    // The PNG of the page fitted into 512 x 512 keeping its aspect ratio. Without a page
    // (a comic without pages) the comic's page rectangle is fitted instead and the picture
    // is the imager's white picture for no page. Empty when the rendering fails.
    static QByteArray quickLookPNG(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page);
    // The JPEG of the page's thumbnail for saving: a page listed as dirty, or without a
    // thumbnail, is rendered first (which stores its new thumbnail).
    static QByteArray thumbnailJPEGForSaving(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page, bool isDirty);
    // Writes "Masks" in the package: every page at the page size and at twice that, in
    // the sibling product's mask mode. Files that cannot be written are skipped.
    static void writePageMasks(HVPageImager& thumbnailer, const Dodud& dodud, const QString& packagePath);

    // --- Reading

    // Whether a name read from a document can name a file in one of the package's
    // folders: one path component, not empty, not "." or "..".
    static bool isSingleComponentName(const QString& name);
    // Copies the thumbnails of the package's folder into the working storage's: plain
    // files directly in it, each under its own name, never through a link, and nothing
    // else (links, folders, FIFOs and devices are left out with a warning). A folder that
    // is missing, or is itself a link, copies nothing. False with the error when a file
    // cannot be copied.
    static bool copyThumbnails(const QString& packageThumbnails, const QString& workingThumbnails,
                               platform::Error* error = nullptr);
    // A picture that references the file (nothing decoded yet), when a plain file is
    // there; `size` receives its size.
    static std::shared_ptr<ZVImage> readThumbnailFromPath(const QString& path, qint64* size = nullptr);
    // Gives each page the thumbnail found in the folder ("jpg" first, then "tiff") and
    // answers the indexes of the pages that have none or an empty one (to be made
    // again). Template pages take theirs likewise; a template document's keep a copy of
    // their own, since the template's files are not the document's. `held` gets each such
    // copy with the file's bytes, so that saving it writes those bytes and does not encode
    // the decoded copy again (each encoding would change them).
    struct HeldThumbnail {
        std::shared_ptr<ZVImage> picture;
        QByteArray jpeg;
    };
    static QList<qint64> readPageThumbnails(const Dodud& dodud, const QString& thumbnailsFolder, bool isTemplate,
                                            std::vector<HeldThumbnail>* held = nullptr);
    // Renders a thumbnail for every page and template page without a valid one. With a
    // folder (the working storage's thumbnails), each is written there as it is made,
    // under the name it is read by, and the page keeps only a reference to the file: a
    // long comic's repair holds no pictures. Without one, or where the file cannot be
    // written, the page holds its picture.
    static void repairPageThumbnails(const std::shared_ptr<Dodud>& dodud, const QString& thumbnailsFolder = QString());
};

}  // namespace ToonfoldDocuments

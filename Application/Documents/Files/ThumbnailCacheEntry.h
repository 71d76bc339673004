#pragma once

// The desktop's thumbnail of a saved file (the freedesktop.org thumbnail cache): the
// stand-in for a custom file icon. A 512-pixel PNG goes into
// "$XDG_CACHE_HOME/thumbnails/x-large" and a 256-pixel one into "large", each named by
// the MD5 of the file's URI and carrying the text chunks "Thumb::URI", "Thumb::MTime"
// (the file's modification time), "Thumb::Size" and "Thumb::Mimetype", by which file
// managers tell that the thumbnail is the file's current one.
//
// The files are written atomically (a private temporary file renamed into place), mode
// 0600, in folders of mode 0700 (made so when missing).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ToonfoldDocuments {

class ThumbnailCacheEntry {
public:
    ThumbnailCacheEntry() = delete;

    // The cache's root: $XDG_CACHE_HOME (else ~/.cache) plus "thumbnails".
    static QString thumbnailsFolder();
    // The URI the cache names a file by ("file://" and the percent-encoded path).
    static QByteArray URIForFile(const QString& path);
    // The entry's file name: the MD5 of the URI in hexadecimal, ".png".
    static QString fileNameForURI(const QByteArray& uri);

    // The two sizes of one icon as PNG, before the text chunks: a document saving the
    // same icon again (an unchanged first page) writes these instead of encoding anew.
    struct EncodedIcon {
        qint64 iconKey = 0;   // QImage::cacheKey of the icon they were made from
        QByteArray large, extraLarge;
    };

    // Writes both sizes of `icon` for the file as it is on disk now. False when either
    // could not be written (the file is not there, a folder cannot be made, ...).
    // `encoded`, when given, is used when it was made from this icon and updated otherwise.
    static bool writeEntriesForFile(const QString& path, const QString& mimeType, const QImage& icon,
                                    EncodedIcon* encoded = nullptr);

    // The PNG bytes of `image` with the entry's text chunks after its header.
    static QByteArray PNGWithTextChunks(const QImage& image, const QList<std::pair<QByteArray, QByteArray>>& texts);
    // The same for PNG bytes made already: the chunks go in after the header. Empty when
    // `png` has no header.
    static QByteArray withTextChunks(QByteArray png, const QList<std::pair<QByteArray, QByteArray>>& texts);
};

}  // namespace ToonfoldDocuments

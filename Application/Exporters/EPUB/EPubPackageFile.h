#pragma once

// The package file ("content.opf") of a book, built while its pages are written: the
// metadata is known at the start, each written page adds its two manifest items and its
// spine reference, and text() gives the finished file.

#include <QByteArray>
#include <QString>

namespace ToonfoldExporters {

class EPubPackageFile {
public:
    struct Metadata {
        QString title;        // raw texts: filtered and escaped here
        QString author;
        QString genre;
        QString identifier;   // the book's UUID string
        int firstPageIndex = 0;
    };

    explicit EPubPackageFile(const Metadata& metadata);

    void addPage(int pageIndex);
    int pageCount() const { return m_pageCount; }
    QByteArray text() const;

private:
    QByteArray m_head;       // up to and including the manifest's navigation item
    QByteArray m_manifest;   // the pages' items
    QByteArray m_spine;      // the pages' references
    QByteArray m_tail;       // from the end of the spine
    int m_pageCount = 0;
};

}  // namespace ToonfoldExporters

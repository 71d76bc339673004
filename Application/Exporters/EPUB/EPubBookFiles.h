#pragma once

// The text files of a fixed-layout EPUB 2 book, byte for byte as the book is written:
// the container file, the display options, the navigation file and the page documents.
// The package file grows with the pages and has a class of its own (EPubPackageFile).
// All texts are UTF-8 and end without a line feed.

#include <QByteArray>
#include <QString>

namespace ToonfoldExporters {

// The archive's entry names, in the order they are written.
inline const QString EPubMimetypeEntry = QStringLiteral("mimetype");
inline const QString EPubContainerEntry = QStringLiteral("META-INF/container.xml");
inline const QString EPubDisplayOptionsEntry = QStringLiteral("META-INF/com.apple.ibooks.display-options.xml");
inline const QString EPubNavigationEntry = QStringLiteral("toc.ncx");
inline const QString EPubPackageEntry = QStringLiteral("content.opf");

// The content of "mimetype": these 20 bytes, stored.
QByteArray epubMimetype();

// "Page_<i>.jpg" and "Page_<i>.xhtml" for the zero-based comic index of a page.
QString epubPagePictureName(int pageIndex);
QString epubPageDocumentName(int pageIndex);

QByteArray epubContainerFile();
QByteArray epubDisplayOptionsFile();
// The navigation file: the book's identifier, its title (raw text: it is filtered and
// escaped here) and the first page's index.
QByteArray epubNavigationFile(const QString& identifier, const QString& title, int firstPageIndex);
// The page document of page `pageIndex`, whose picture is `width` by `height` pixels.
QByteArray epubPageDocument(int pageIndex, int width, int height);

// Text for the book's XML: the characters XML 1.0 does not allow (the C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates) left
// out, then the markup characters escaped (xmlEncoding).
QString epubXMLText(const QString& text);
// Only the filtering step.
QString xmlAllowedCharacters(const QString& text);

}  // namespace ToonfoldExporters

/*
 * Builds the small text files of an EPUB book as UTF-8 bytes and prepares raw text for its XML.
 * The container and display options are constants; the navigation file and the page documents are
 * assembled from the page index, size, title and identifier. Pictures, page documents and the
 * navigation target are tied together by the same page index in their names. The functions share
 * no state, so they can be called in any order.
 */
#include <Application/Exporters/EPUB/EPubBookFiles.h>

#include <ZVFoundation/Additions/NSString+ZVAdditions.h>

namespace ToonfoldExporters {

namespace {

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// Expects a whole code point; the gap between U+D7FF and U+E000 is what rejects surrogates.
bool allowedInXML(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

QByteArray epubMimetype()
{
    return QByteArrayLiteral("application/epub+zip");
}

QString epubPagePictureName(int pageIndex)
{
    // The index is not padded, so Page_10 sorts before Page_2 and the names alone do not give the
    // reading order.
    return QStringLiteral("Page_%1.jpg").arg(pageIndex);
}

QString epubPageDocumentName(int pageIndex)
{
    return QStringLiteral("Page_%1.xhtml").arg(pageIndex);
}

QString xmlAllowedCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The bound check keeps a high surrogate at the very end from reading past the text; it
        // then fails both branches and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));   // a pair is a character beyond U+FFFF, always allowed
        } else if (!c.isSurrogate() && allowedInXML(c.unicode())) {
            kept.append(c);
        }
    }
    return kept;
}

QString epubXMLText(const QString& text)
{
    // Filtering is needed besides escaping, because XML 1.0 forbids most control characters even
    // as character references.
    return ZVAdditions::xmlEncoding(xmlAllowedCharacters(text));
}

QByteArray epubContainerFile()
{
    // The full-path must stay equal to EPubPackageEntry, since readers find the package file
    // through it.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
        "\t<rootfiles>\n"
        "\t\t<rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
        "\t</rootfiles>\n"
        "</container>");
}

QByteArray epubDisplayOptionsFile()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><display_options><platform name=\"*\"><option "
        "name=\"fixed-layout\">true</option></platform></display_options>");
}

QByteArray epubNavigationFile(const QString& identifier, const QString& title, int firstPageIndex)
{
    QByteArray s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n";
    s += "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n";
    s += "<head>\n";
    // Unlike the title, the identifier goes in as given, so the caller must pass one without
    // markup characters.
    s += "<meta name=\"dtb:uid\" content=\"" + identifier.toUtf8() + "\"/>\n";
    s += "<meta name=\"dtb:depth\" content=\"0\"/>\n";
    s += "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n";
    s += "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n";
    s += "</head>\n";
    s += "<docTitle>\n";
    s += "<text>" + epubXMLText(title).toUtf8() + "</text>\n";
    s += "</docTitle>\n";
    s += "<navMap>\n";
    s += "<navPoint id=\"navPoint-1\" playOrder=\"1\">\n";
    s += "<navLabel>\n";
    s += "<text>Start</text>\n";
    s += "</navLabel>\n";
    // Spells out the name that epubPageDocumentName makes, so the two must change together.
    s += "<content src=\"Page_" + number(firstPageIndex) + ".xhtml\"/>\n";
    s += "</navPoint>\n";
    s += "</navMap>\n";
    s += "</ncx>";
    return s;
}

// The img element has no size of its own, so the picture shows at its pixel size and width and
// height must match it. For 800 by 1200 both the viewport and the body style carry these numbers.
QByteArray epubPageDocument(int pageIndex, int width, int height)
{
    const QByteArray picture = epubPagePictureName(pageIndex).toUtf8();
    const QByteArray w = number(width);
    const QByteArray h = number(height);
    QByteArray s;
    s += "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    s += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n";
    s += "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n";
    s += "\t<head>\n";
    s += "\t\t<meta name=\"viewport\" content=\"width=" + w + ", height=" + h + "\"></meta>\n";
    s += "\t\t<title></title>\n";
    s += "\t</head>\n";
    s += "\t<body style='width:" + w + "px; height: " + h + "px; margin: 0px;'>\n";
    s += "\t\t<div><img alt=\"" + picture + "\" src=\"" + picture + "\" /></div>\n";
    s += "\t</body>\n";
    s += "</html>";
    return s;
}

}  // namespace ToonfoldExporters

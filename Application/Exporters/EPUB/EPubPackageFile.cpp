/*
 * Assembles the package text from four byte strings. The constructor fills the head and the tail,
 * which need only the metadata; addPage() extends the manifest and the spine; text() joins the
 * four and supplies the tags between manifest and spine. A result taken from text() lacks the
 * pages added after it.
 */
#include <Application/Exporters/EPUB/EPubPackageFile.h>

#include <Application/Exporters/EPUB/EPubBookFiles.h>

namespace ToonfoldExporters {

EPubPackageFile::EPubPackageFile(const Metadata& metadata)
{
    const QByteArray first = QByteArray::number(metadata.firstPageIndex);
    QByteArray& s = m_head;
    s += "<?xml version=\"1.0\"?>\n";
    s += "<package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"ToonfoldID\" version=\"2.0\">\n";
    s += "\t<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n";
    s += "\t\t<dc:title>" + epubXMLText(metadata.title).toUtf8() + "</dc:title>\n";
    s += "\t\t<dc:creator>" + epubXMLText(metadata.author).toUtf8() + "</dc:creator>\n";
    s += "\t\t<dc:language xsi:type=\"dcterms:RFC3066\">en</dc:language>\n";
    // The id here must equal the package element's unique-identifier. Unlike title, author and
    // genre, the identifier goes in unescaped, so it must hold no markup characters.
    s += "\t\t<dc:identifier id=\"ToonfoldID\" opf:scheme=\"URI\">" + metadata.identifier.toUtf8() + "</dc:identifier>\n";
    s += "\t\t<dc:subject>" + epubXMLText(metadata.genre).toUtf8() + "</dc:subject>\n";
    // Refers to a manifest item by its id: with firstPageIndex 4 this is Page_4.jpg, which has to
    // be the id that addPage(4) writes.
    s += "\t\t<meta name=\"cover\" content=\"Page_" + first + ".jpg\"/>\n";
    s += "\t</metadata>\n";
    s += "\t<manifest>\n";
    s += "\t\t<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";

    QByteArray& t = m_tail;
    t += "\t</spine>\n";
    t += "\t<guide>\n";
    t += "\t\t<reference type=\"cover\" title=\"Cover\" href=\"Page_" + first + ".xhtml\"/>\n";
    t += "\t\t<reference type=\"bodymatter\" title=\"Start\" href=\"Page_" + first + ".xhtml\"/>\n";
    t += "\t</guide>\n";
    t += "</package>";
}

// Call it once per page and in reading order: the spine keeps the order of the calls, and a
// repeated page would repeat XML ids.
void EPubPackageFile::addPage(int pageIndex)
{
    const QByteArray picture = epubPagePictureName(pageIndex).toUtf8();
    const QByteArray document = epubPageDocumentName(pageIndex).toUtf8();
    m_manifest += "\t\t<item id=\"" + picture + "\" href=\"" + picture + "\" media-type=\"image/jpeg\"/>\n";
    m_manifest += "\t\t<item id=\"" + document + "\" href=\"" + document + "\" media-type=\"application/xhtml+xml\"/>\n";
    m_spine += "\t\t<itemref idref=\"" + document + "\"/>\n";
    ++m_pageCount;
}

QByteArray EPubPackageFile::text() const
{
    return m_head + m_manifest + "\t</manifest>\n" + "\t<spine toc=\"ncx\">\n" + m_spine + m_tail;
}

}  // namespace ToonfoldExporters

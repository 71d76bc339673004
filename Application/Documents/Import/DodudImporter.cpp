/*
 * Runs a batch of comic files one after another, handing each to importDodudAtPath and showing the
 * progress on the sheet. A file must pass its type, opening, layout and picture steps, in this
 * order, before a page is copied, so a file that fails at one of them adds no page. Each copied
 * page is also kept in m_pagesAdded, the record by which a cancelled batch undoes itself. The
 * cancel flag is read between files, so a file already begun runs to its end.
 */
#include <Application/Documents/Import/DodudImporter.h>

#include <Application/Documents/DodudDocument.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/DocumentController.h>

#include <QFileInfo>

#include <cstdlib>

namespace ToonfoldDocuments {

namespace {

QString localized(const QString& text)
{
    return platform::Bundle::mainBundle().localizedString(text);
}

// Both parts must agree: formats of equal size but different orientation still make the importer
// ask.
bool sameLayout(const PageFormat& a, const PageFormat& b)
{
    return a.size() == b.size() && a.portrait() == b.portrait();
}

}  // namespace

DodudImporter::Sheet::~Sheet() = default;

void DodudImporter::setDodudProgressTotal(int value)
{
    if (value == m_dodudProgressTotal)
        return;
    m_dodudProgressTotal = value;
    m_sheet->setDodudProgressTotal(value);
}

void DodudImporter::setCurrentDodudProgress(int value)
{
    if (value == m_currentDodudProgress)
        return;
    m_currentDodudProgress = value;
    m_sheet->setCurrentDodudProgress(value);
}

void DodudImporter::setPageProgressTotal(int value)
{
    if (value == m_pageProgressTotal)
        return;
    m_pageProgressTotal = value;
    m_sheet->setPageProgressTotal(value);
}

void DodudImporter::setCurrentPageProgress(int value)
{
    if (value == m_currentPageProgress)
        return;
    m_currentPageProgress = value;
    m_sheet->setCurrentPageProgress(value);
}

void DodudImporter::cancelImport()
{
    // Only raises the flag; importComics stops and takes the pages back. It also clears the flag
    // at its start, so a cancel made before that has no effect.
    m_shouldEnd = true;
}

bool DodudImporter::importComics(const QStringList& paths)
{
    m_shouldEnd = false;
    ZV_INFO(QStringLiteral("importing the following comics: %1 ...").arg(paths.join(QStringLiteral(", "))));
    setDodudProgressTotal(int(paths.size()));
    setCurrentDodudProgress(0);
    m_sheet->showProgressSheet();
    for (const QString& path : paths) {
        if (m_shouldEnd)
            break;
        setCurrentDodudProgress(m_currentDodudProgress + 1);
        ZV_INFO(QStringLiteral("importing comic at path: %1 ...").arg(path));
        platform::Error error;
        // An empty error domain means nothing is left to tell: the could-not-open alert was
        // already shown or the user chose Skip.
        if (!importDodudAtPath(path, &error) && !error.domain().isEmpty() && m_dodudDocument)
            m_dodudDocument->presentError(error);
        setCurrentPageProgress(1);
        // Where the sheet's Cancel is seen.
        m_sheet->runModalSessionOnce();
    }
    // Read again after the loop, because a Cancel seen in the session pass after the last file
    // must still take the pages back.
    const bool cancelled = m_shouldEnd;
    if (cancelled) {
        ZV_INFO(QStringLiteral("import was cancelled, removing added pages ..."));
        if (m_dodudDocument && m_dodudDocument->dodud()) {
            const std::shared_ptr<Dodud>& dodud = m_dodudDocument->dodud();
            // Covers the pages of all files imported so far, not just the last one. The list holds
            // shared pointers, so the pages stay alive until it is cleared.
            for (const std::shared_ptr<Page>& page : m_pagesAdded)
                dodud->deletePage(page);
        }
        m_pagesAdded.clear();
    }
    m_sheet->endProgressSheet();
    return !cancelled;
}

bool DodudImporter::importDodudAtPath(const QString& path, platform::Error* error)
{
    if (!m_dodudDocument || !m_dodudDocument->dodud())
        return false;
    const std::shared_ptr<platform::DocumentController> controller = m_dodudDocument->documentController();
    const QUrl url = QUrl::fromLocalFile(path);
    const QString type = controller->typeForContentsOfURL(url, error);
    if (type.isEmpty())
        return false;

    // A hidden document reads the file with the normal reading code and is closed on
    // every way out.
    platform::Error openError;
    // The cast gives null for a document of another kind, which then ends in the same alert as a
    // failed opening. openError stays local, so the caller does not present a second message for
    // it.
    auto source = std::dynamic_pointer_cast<DodudDocument>(controller->makeDocumentWithContentsOfURL(url, type, &openError));
    struct CloseOnExit {
        std::shared_ptr<DodudDocument> document;
        ~CloseOnExit()
        {
            if (document)
                document->close();
        }
    } closer{source};
    const QString fileName = QFileInfo(path).fileName();
    const std::shared_ptr<Dodud> comic = source ? source->dodud() : nullptr;
    if (!comic) {
        DocumentQuestion alert;
        alert.style = DocumentQuestion::Style::Warning;
        alert.title = localized(QStringLiteral("Could not open comic for import."));
        alert.message = localized(QStringLiteral("Toonfold could not open the file %1 in order to import it.")).arg(fileName);
        alert.buttons = {localized(QStringLiteral("OK"))};
        m_dodudDocument->askQuestion(alert);
        ZV_WARN(QStringLiteral("couldn't import comic: %1").arg(path));
        return false;
    }

    const std::shared_ptr<Dodud>& target = m_dodudDocument->dodud();
    if (!sameLayout(*comic->pageFormat(), *target->pageFormat())) {
        DocumentQuestion question;
        question.title = localized(QStringLiteral("The comic's page size or orientation are different."));
        question.message = localized(QStringLiteral("The comic \"%1\" has a different page size or orientation to the current comic. "
                                                    "Do you still want to import this comic?"))
                               .arg(fileName);
        question.buttons = {localized(QStringLiteral("Continue")), localized(QStringLiteral("Skip"))};
        question.defaultButton = 0;
        // The answer is the index of the button: 0 is Continue, and every other answer skips the
        // file without setting an error.
        if (m_dodudDocument->askQuestion(question) != 0) {
            ZV_INFO(QStringLiteral("skipping comic..."));
            return false;
        }
    }

    setPageProgressTotal(int(comic->pages().size()));
    setCurrentPageProgress(1);
    // The pictures first: the copied pages refer to them.
    if (!target->imageManager()->importImagesFromDirectory(comic->imageManager()->imageDirectory(), error))
        return false;
    for (const std::shared_ptr<Page>& page : Dodud::PageList(comic->pages())) {
        ZV_INFO(QStringLiteral("adding page..."));
        auto copy = std::static_pointer_cast<Page>(page->copy());
        // The current page count as index appends, so imported pages keep their order behind the
        // existing ones: with 5 pages there, the first copy goes in at index 5.
        target->addPage(copy, target->pages().size());
        target->startUndoTrackingElement(copy);
        m_pagesAdded.push_back(copy);
        setCurrentPageProgress(m_currentPageProgress + 1);
    }
    return true;
}

// Drops the four lowest bits of the draw, then reduces it to 0 to 99. With min 2 and max 4, a draw
// of 25 gives 2.5 and the highest, 99, gives 3.98.
float randomFloatBetween(float min, float max)
{
    const long draw = (::random() >> 4) % 100;
    return min + (float(draw) / 100.0f) * (max - min);
}

}  // namespace ToonfoldDocuments

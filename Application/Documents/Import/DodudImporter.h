#pragma once

// Appends the pages of other comic files to a document's comic. Each file opens as a
// hidden document through the document controller (so whatever opens as a document can
// be imported), is asked about when its page size or orientation differ, and gives its
// pictures and then copies of its pages to the receiving comic. The progress sheet, with
// its Cancel button, is a seam (DodudImporter::Sheet): Cancel is seen between files and
// takes back every page the importer added.
//
// One importer serves one import. Main thread only.

#include <Platform/Core/Error.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DodudDocument;
class Page;

namespace ToonfoldDocuments {

class DodudImporter {
public:
    // What the progress sheet shows, and the one pass of its modal session between files
    // (where a Cancel reaches cancelImport). Every call has a default that does nothing.
    class Sheet {
    public:
        virtual ~Sheet();
        virtual void showProgressSheet() {}
        virtual void endProgressSheet() {}
        virtual void setDodudProgressTotal(int) {}
        virtual void setCurrentDodudProgress(int) {}
        virtual void setPageProgressTotal(int) {}
        virtual void setCurrentPageProgress(int) {}
        virtual void runModalSessionOnce() {}
    };

    DodudImporter() = default;
    DodudImporter(const DodudImporter&) = delete;
    DodudImporter& operator=(const DodudImporter&) = delete;

    // The document that receives the pages (not owned) and its working storage.
    void setDodudDocument(DodudDocument* document) { m_dodudDocument = document; }
    DodudDocument* dodudDocument() const { return m_dodudDocument; }
    void setTempFolder(const QString& folder) { m_tempFolder = folder; }
    void setSheet(std::shared_ptr<Sheet> sheet) { m_sheet = std::move(sheet); }

    // The chosen files in order, until Cancel: each one's failure is presented by the
    // document (a skipped comic says nothing more). After Cancel every page this
    // importer added is deleted again. False when the import was cancelled.
    bool importComics(const QStringList& paths);
    // One file. False with the error of a type that is not known or pictures that
    // cannot be copied; false without one for a file that does not open as a comic (after
    // the "Could not open comic for import." alert) and for a comic the user skipped.
    bool importDodudAtPath(const QString& path, platform::Error* error);
    // The sheet's Cancel: the import stops before the next file.
    void cancelImport();
    bool shouldEnd() const { return m_shouldEnd; }

    // Every page this importer added, in order.
    const std::vector<std::shared_ptr<Page>>& pagesAdded() const { return m_pagesAdded; }

    // The progress values; each setter does nothing when the value is unchanged, else
    // stores it and shows it on the sheet at once.
    int dodudProgressTotal() const { return m_dodudProgressTotal; }
    void setDodudProgressTotal(int value);
    int currentDodudProgress() const { return m_currentDodudProgress; }
    void setCurrentDodudProgress(int value);
    int pageProgressTotal() const { return m_pageProgressTotal; }
    void setPageProgressTotal(int value);
    int currentPageProgress() const { return m_currentPageProgress; }
    void setCurrentPageProgress(int value);

private:
    DodudDocument* m_dodudDocument = nullptr;
    QString m_tempFolder;
    std::shared_ptr<Sheet> m_sheet = std::make_shared<Sheet>();
    bool m_shouldEnd = false;
    int m_dodudProgressTotal = 0;
    int m_currentDodudProgress = 0;
    int m_pageProgressTotal = 0;
    int m_currentPageProgress = 0;
    std::vector<std::shared_ptr<Page>> m_pagesAdded;
};

// One of 100 evenly spaced values from `min` up to, not including, `max`, drawn with the
// C library's random() (the photo autoflow's random choices).
float randomFloatBetween(float min, float max);

}  // namespace ToonfoldDocuments

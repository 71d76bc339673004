#pragma once

// The floors the exports of the standard comic are measured against (bench/README.md):
//   - PDF: our drawing of every page, recorded once for PDF (text kept as text, pictures
//     named for sharing), replayed into a cairo PDF file;
//   - EPUB and CBZ: the exporter's own rendering and encoding of the pages (same format,
//     quality and resolution) written as files with the book's texts, then `zip -X -9` of
//     them (the book's "mimetype" stored first with -0).
// And the exports themselves, run as the menu runs them with the save panel answered.
// Main thread.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/RecordingContext.h>

#include <QString>

#include <memory>
#include <vector>

class Dodud;

namespace tfbench {

using PageRecordings = std::vector<std::unique_ptr<platform::RecordingContext>>;

// Every page drawn as the print view draws it, into recordings.
PageRecordings recordPages(const std::shared_ptr<Dodud>& comic);
// The recordings replayed, one page each, into a PDF file at `path`.
bool replayPagesIntoPDF(const PageRecordings& recordings, platform::Size pageSize, const QString& path);

// The exports through the exporters (the file at `path` is replaced); the program ends
// when one fails.
bool exportPDF(const std::shared_ptr<Dodud>& comic, const QString& path);
void exportEPub(const std::shared_ptr<Dodud>& comic, const QString& path);
void exportCBZ(const std::shared_ptr<Dodud>& comic, const QString& path);

// The book floors: the pages rendered and encoded into `folder` (emptied first), then
// zipped into `output` (removed first). False when zip fails.
bool writeEPubFloor(const std::shared_ptr<Dodud>& comic, const QString& folder, const QString& output);
bool writeCBZFloor(const std::shared_ptr<Dodud>& comic, const QString& folder, const QString& output);

// The processor seconds of this process's waited-for children so far (a peer command's
// processor time is not this process's own).
double childProcessorSeconds();
// This process's own processor seconds so far, every thread.
double ownProcessorSeconds();

}  // namespace tfbench

#pragma once

// Opening a first-version comic archive as a new untitled document: the archive is
// unpacked into the document's working storage and read into today's model
// (docs/legacy-files.md); saving then writes the current format. The first version's
// files are never written.

#include <Platform/Core/Error.h>

#include <QUrl>

class DodudDocument;

namespace ToonfoldDocuments {

// readLegacyXMLArchiveFromURL:error:. False for a URL that is not a file's (no error), an
// archive that cannot be unpacked (the container's error; a cut-off archive first asks,
// through the document's question, whether to keep what came before the damage), a folder without
// "DodudData.tfc" or its backup (no error) and damaged XML (-1006, "Unable to open
// %@\nbecause the file is damaged"). Whatever the outcome the document is untitled, of
// the preferred save type, with a new empty script; what the reading warned about is in
// its warnings list.
bool readLegacyXMLArchiveFromURL(DodudDocument& document, const QUrl& url, platform::Error* error);

}  // namespace ToonfoldDocuments

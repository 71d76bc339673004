#pragma once

// Where a document's errors go to be shown. The window half puts up an alert (or a sheet
// on the document's window); tests collect them. Without a presenter errors are logged.

#include <Platform/Core/Error.h>

namespace platform {

class Document;

class DocumentErrorPresenter {
public:
    virtual ~DocumentErrorPresenter();
    // `document` is the document the error belongs to, or null.
    virtual void presentError(const Error& error, const Document* document) = 0;
};

}  // namespace platform

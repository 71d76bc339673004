#pragma once

// Shows a document's errors: a critical alert as a sheet on the document's window when it
// has one, else application-modal. Always later, from the event loop: an error reported
// from inside a write (or a read) never runs a question or a nested event loop there,
// and the alert comes once the operation has returned.
//
// Main thread only.

#include <Platform/Core/Documents/DocumentErrorPresenter.h>

#include <functional>

class QWidget;

namespace platform {

class DocumentWindowErrorPresenter : public DocumentErrorPresenter {
public:
    // `windowForDocument` finds the window a document's sheets go on (null: none).
    explicit DocumentWindowErrorPresenter(std::function<QWidget*(const Document*)> windowForDocument);

    void presentError(const Error& error, const Document* document) override;

private:
    std::function<QWidget*(const Document*)> m_windowForDocument;
};

}  // namespace platform

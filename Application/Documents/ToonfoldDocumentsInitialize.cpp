/*
 * Runs the document kit's start-up steps once per process, in a fixed order.
 */
#include <Application/Documents/ToonfoldDocumentsInitialize.h>

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Settings/DocumentSettings.h>

#include <Platform/Core/Documents/DocumentController.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <mutex>

void ToonfoldDocumentsInitialize()
{
    static std::once_flag once;
    // Concurrent callers wait until the steps are done. If one throws, the flag stays unset and
    // the next call runs them all again. No step may call this function itself, as it would wait
    // on its own flag.
    std::call_once(once, [] {
        ZVDodudModelInitialize();
        ToonfoldDocuments::DocumentSettings::registerDefaults(platform::UserDefaults::standard());
        DodudDocument::configureDocumentController(*platform::DocumentController::sharedDocumentController());
    });
}

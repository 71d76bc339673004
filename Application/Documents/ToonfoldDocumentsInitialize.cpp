#include <Application/Documents/ToonfoldDocumentsInitialize.h>

#include <Application/Documents/Settings/DocumentSettings.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <mutex>

void ToonfoldDocumentsInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVDodudModelInitialize();
        ToonfoldDocuments::DocumentSettings::registerDefaults(platform::UserDefaults::standard());
    });
}

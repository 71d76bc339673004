#include <Application/Exporters/ToonfoldExportersInitialize.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <mutex>

void ToonfoldExportersInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVDodudModelInitialize();
    });
}

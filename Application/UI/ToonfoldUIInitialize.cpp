/*
 * Sets up the lower kits before the interface files are registered; call_once runs the sequence
 * once per process and makes a concurrent caller wait until it is complete.
 */
#include <Application/UI/ToonfoldUIInitialize.h>

#include <Application/Exporters/ToonfoldExportersInitialize.h>
#include <Application/UI/Chooser/ChooserInterfaces.h>
#include <Application/UI/Exporters/ExporterInterfaces.h>

#include <ZVDodudKit/ZVDodudKitInitialize.h>

#include <mutex>

void ToonfoldUIInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZVDodudKitInitialize();
        ToonfoldExportersInitialize();
        ToonfoldUI::registerExporterInterfaces();
        ToonfoldUI::registerChooserInterfaces();
    });
}

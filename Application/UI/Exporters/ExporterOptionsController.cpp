/*
 * Ties a form's lifetime to this controller: loaded in the constructor, released in the
 * destructor.
 */
#include <Application/UI/Exporters/ExporterOptionsController.h>

#include <Application/UI/Exporters/PageRangeControls.h>

#include <Platform/UI/Interface/InterfaceRegistry.h>

ExporterOptionsController::ExporterOptionsController(const std::shared_ptr<Exporter>& exporter) : _exporter(exporter)
{
    // Runs in the body, when the exporter and outlets are initialised, because the builder uses
    // both through this owner. A null exporter loads nothing.
    if (exporter)
        platform::InterfaceRegistry::shared().loadInterface(exporter->nibName(), this, _topLevelObjects);
}

ExporterOptionsController::~ExporterOptionsController()
{
    platform::InterfaceRegistry::releaseTopLevelObjects(_topLevelObjects);
}

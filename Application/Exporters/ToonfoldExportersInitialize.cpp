/*
 * Runs the model's initialiser and then hands the PDF, image file, ePub and CBZ exporter classes
 * to the factory, in that order and at most once per process.
 */
#include <Application/Exporters/ToonfoldExportersInitialize.h>

#include <Application/Exporters/Base/ExporterFactory.h>
#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>
#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <mutex>

void ToonfoldExportersInitialize()
{
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished; if it throws, the next call runs
    // the list again.
    std::call_once(once, [] {
        ZVDodudModelInitialize();
        ExporterFactory::registerExporterClass(PDF_Exporter::staticExporterClass());
        ExporterFactory::registerExporterClass(ImageFile_Exporter::staticExporterClass());
        ExporterFactory::registerExporterClass(ePub_Exporter::staticExporterClass());
        ExporterFactory::registerExporterClass(CBZ_Exporter::staticExporterClass());
    });
}

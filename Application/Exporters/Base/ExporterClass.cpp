/*
 * Derives an exporter class's interface name, "ImageFile_Exporter" giving "ImageFile", and looks
 * its texts up at each call, so the struct stores only keys.
 */
#include <Application/Exporters/Base/ExporterClass.h>

#include <Application/Exporters/Base/ExporterStrings.h>


using ToonfoldExporters::localized;

QString ExporterClass::nibName() const
{
    QString nib = name;
    return nib.remove(QStringLiteral("_Exporter"));
}

QString ExporterClass::localizedName() const { return localized(localizedNameKey); }
QString ExporterClass::toolName() const { return localized(toolNameKey); }
QString ExporterClass::toolDescription() const { return localized(toolDescriptionKey); }

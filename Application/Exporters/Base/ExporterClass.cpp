#include <Application/Exporters/Base/ExporterClass.h>

#include <Platform/Core/Bundle.h>

namespace {

QString localized(const QString& key)
{
    return key.isNull() ? QString() : platform::Bundle::mainBundle().localizedString(key, key);
}

}  // namespace

QString ExporterClass::nibName() const
{
    QString nib = name;
    return nib.remove(QStringLiteral("_Exporter"));
}

QString ExporterClass::localizedName() const { return localized(localizedNameKey); }
QString ExporterClass::toolName() const { return localized(toolNameKey); }
QString ExporterClass::toolDescription() const { return localized(toolDescriptionKey); }

/*
 * Looks a key up in the main bundle, passing it as its own fallback.
 */
#include <Application/Exporters/Base/ExporterStrings.h>

#include <Platform/Core/Bundle.h>

namespace ToonfoldExporters {

QString localized(const QString& key)
{
    return key.isNull() ? QString() : platform::Bundle::mainBundle().localizedString(key, key);
}

}  // namespace ToonfoldExporters

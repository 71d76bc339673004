/*
 * Gives documents one place to get their user defaults and administrator settings, either of which
 * can be replaced. The replacement defaults are held here, while the administrator settings are
 * passed on to AdministratorSettings, so a replacement there reaches its other users too.
 */
#include <Application/Documents/Settings/DocumentSettings.h>

#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/RegisteredDefaults.h>

namespace ToonfoldDocuments {

namespace {

std::shared_ptr<platform::UserDefaults>& replacementDefaults()
{
    static std::shared_ptr<platform::UserDefaults> defaults;
    return defaults;
}

}  // namespace

void DocumentSettings::registerDefaults(platform::UserDefaults& defaults)
{
    RegisteredDefaults::registerDefaults(defaults);
}

platform::UserDefaults& DocumentSettings::userDefaults()
{
    if (const std::shared_ptr<platform::UserDefaults>& defaults = replacementDefaults())
        return *defaults;
    return platform::UserDefaults::standard();
}

void DocumentSettings::setUserDefaults(std::shared_ptr<platform::UserDefaults> defaults)
{
    // Registered before it is installed, so no reader sees a replacement without its defaults.
    // Null removes the replacement and brings the standard defaults back.
    if (defaults)
        registerDefaults(*defaults);
    replacementDefaults() = std::move(defaults);
}

std::shared_ptr<AdministratorSettings> DocumentSettings::administratorSettings()
{
    return AdministratorSettings::shared();
}

void DocumentSettings::setAdministratorSettings(std::shared_ptr<AdministratorSettings> settings)
{
    AdministratorSettings::setShared(std::move(settings));
}

}  // namespace ToonfoldDocuments

/*
 * Prepares the process-wide state that preferences rest on and answers two questions about it:
 * whether user updates are allowed, and where a template lies. The start-up steps build on each
 * other, since the later ones read defaults the first one registers.
 */
#include <Application/Documents/Settings/ApplicationPreferences.h>

#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Settings/RegisteredDefaults.h>
#include <Application/Documents/Storage/ApplicationFolders.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QFileInfo>

namespace ToonfoldDocuments {

void ApplicationPreferences::initialize(platform::UserDefaults& defaults, const ApplicationFolders& folders,
                                        AdministratorSettings& administrator, const std::function<void(bool)>& muteSounds)
{
    // Must come before the reads below: without the registered true for sounds, a user who never
    // stored a choice would be muted.
    RegisteredDefaults::registerDefaults(defaults);
    folders.makeUserFolders();
    if (userUpdatesEnabled(administrator))
        ZV_INFO(QStringLiteral("User updates enabled"));
    else
        ZV_INFO(QStringLiteral("User updates disabled"));
    if (muteSounds && !defaults.boolForKey(PlaySoundsPreferenceKey))
        muteSounds(true);
    PageFormat::setUnits(int(defaults.integerForKey(PageSizeUnitsPreferenceKey)));
}

bool ApplicationPreferences::userUpdatesEnabled(AdministratorSettings& administrator)
{
    const platform::Value enabled = administrator.valueForKey(AdminEnableUserUpdatesKey);
    // Only a value that is present and false disables updates; a missing file or key leaves them
    // enabled.
    if (enabled.isNilOrNull() || enabled.toBool())
        return true;
    ZV_INFO(QStringLiteral("disabling user updates"));
    return false;
}

bool ApplicationPreferences::userUpdatesEnabled() { return userUpdatesEnabled(*AdministratorSettings::shared()); }

QString ApplicationPreferences::makeTemplatePathAbsolute(const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    const QFileInfo info(path);
    // "Templates/Blank/Blank (with Styles).tftemplate" splits into the folder "Templates/Blank"
    // and the name "Blank (with Styles)". The given extension is dropped, so a path ending in
    // "tf2tpl" also finds a "tftemplate" resource first.
    const QString name = info.completeBaseName();
    // QFileInfo gives "." as the path of a bare file name, which must not become part of the
    // resource name.
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path();
    const QString resource = folder.isEmpty() ? name : folder + u'/' + name;
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    for (const QString& extension : {QStringLiteral("tftemplate"), QStringLiteral("tf2tpl")}) {
        const QString found = bundle.pathForResource(resource, extension);
        if (!name.isEmpty() && !found.isEmpty())
            return found;
    }
    ZV_ERROR(QStringLiteral("didn't find the template: %1 in templates dir: %2!").arg(name, folder));
    return QString();
}

}  // namespace ToonfoldDocuments

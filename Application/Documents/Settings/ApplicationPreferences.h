#pragma once

// What the preferences do once per process before any window reads a preference, and
// their class operations that need no window: the registered defaults, the user's
// folders, the update switch of the administrator settings, the sound switch and the
// page-size units; the default template's absolute path.
//
// There is no update feed to set up: no update framework reads one (the application
// does not update itself).

#include <QString>

#include <functional>

namespace platform {
class UserDefaults;
}

namespace ToonfoldDocuments {

class AdministratorSettings;
class ApplicationFolders;

class ApplicationPreferences {
public:
    // In this order: registers the whole table (RegisteredDefaults); makes the user's
    // folders; logs whether user updates are enabled ("User updates enabled", or
    // "disabling user updates" and "User updates disabled"); hands `muteSounds` true
    // when "PlaySoundsPreference" is false (the interface layer mutes its sounds);
    // sets PageFormat's units from "PageSizeUnitsPreference".
    static void initialize(platform::UserDefaults& defaults, const ApplicationFolders& folders, AdministratorSettings& administrator,
                           const std::function<void(bool mute)>& muteSounds);

    // True unless the administrator settings hold "EnableUserUpdates" and it is false
    // (then logged at INFO: "disabling user updates").
    static bool userUpdatesEnabled(AdministratorSettings& administrator);
    static bool userUpdatesEnabled();

    // An absolute path unchanged. Otherwise its last component without extension looked
    // up among the application's resources in the folder the rest of the path names,
    // with the extension "tftemplate", then "tf2tpl"; null (logged at ERROR) when
    // neither exists.
    static QString makeTemplatePathAbsolute(const QString& path);
};

}  // namespace ToonfoldDocuments

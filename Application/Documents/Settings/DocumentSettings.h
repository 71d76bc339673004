#pragma once

// The user settings the comic document reads, their registered values, and the seams
// through which it reads them: the user defaults (the process's unless replaced) and
// the administrator settings. Tests point both at files of their own.

#include <Platform/Core/UserDefaults.h>

#include <QString>

#include <memory>

namespace ToonfoldDocuments {

class AdministratorSettings;

// Page-size units: 0 inches, 1 millimetres, 2 centimetres, 3 (and any other) points.
inline const QString PageSizeUnitsPreferenceKey = QStringLiteral("PageSizeUnitsPreference");
// Present (whatever its value): a new document starts with one empty page instead of
// the default template. Not registered.
inline const QString CreateReallyBlankDocumentKey = QStringLiteral("CreateReallyBlankDocument");
// Pictures stay outside the document and are referenced by path.
inline const QString DontImportImagesKey = QStringLiteral("DontImportImages");
// New documents are saved as a package (true) or as a single-file archive (false).
inline const QString NewDocumentSaveAsPackageKey = QStringLiteral("NewDocumentSaveAsPackage");
// Where the "Cache Error" alert sends the user for help.
inline const QString SupportAddressKey = QStringLiteral("SupportAddress");

// The template a new document starts from: a path below the application's resources,
// or an absolute one.
inline const QString NewDocumentDefaultTemplatePreferenceKey = QStringLiteral("NewDocumentDefaultTemplatePreference");
inline const QString DefaultTemplateResourcePath = QStringLiteral("Templates/Blank/Blank (with Styles).tftemplate");
// Hidden, off unless set by hand: a saved template gets its texts' translation table.
inline const QString EmitLocalizableTemplatesKey = QStringLiteral("EmitLocalizableTemplates");

class DocumentSettings {
public:
    // Registers the application's whole table (RegisteredDefaults), these keys among
    // them: units 2 where the locale is metric, else 0; pictures imported; new documents
    // saved as archives; the support address; the default template.
    static void registerDefaults(platform::UserDefaults& defaults);

    // The user defaults documents read (the standard ones unless replaced; a replacement
    // gets the registrations above).
    static platform::UserDefaults& userDefaults();
    static void setUserDefaults(std::shared_ptr<platform::UserDefaults> defaults);

    static std::shared_ptr<AdministratorSettings> administratorSettings();
    static void setAdministratorSettings(std::shared_ptr<AdministratorSettings> settings);
};

}  // namespace ToonfoldDocuments

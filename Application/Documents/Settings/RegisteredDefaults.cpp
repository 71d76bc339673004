/*
 * Builds the table of default values and hands it to the user defaults as a single map. The table
 * is made anew at each call, so the page-size units follow the locale at that moment. Both
 * DocumentSettings and ApplicationPreferences register through here, which keeps their values the
 * same.
 */
#include <Application/Documents/Settings/RegisteredDefaults.h>

#include <Application/Documents/Settings/DocumentSettings.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <QLocale>

namespace ToonfoldDocuments {

RegisteredDefaults::Table RegisteredDefaults::registrationTable()
{
    using platform::Value;
    // QLocale counts the British and American imperial systems as separate from metric, so both
    // get 0, inches.
    const bool metric = QLocale().measurementSystem() == QLocale::MetricSystem;
    // The colour is stored as text, and the one string serves both the guidelines and the spacing
    // entry.
    const QString cyan = NSStringFromColor(platform::Color::colorWithCalibratedRed(0, 1, 1, 1));
    // Whole numbers are wrapped as qint64 to make them integer values; the units, for one, are
    // read back with integerForKey. A new key needs a row here, or it has no registered value.
    return {
        {ClipElementsPreferenceKey, Value(false)},
        {PlaySoundsPreferenceKey, Value(true)},
        {AppleAntiAliasingThresholdKey, Value(5.0f)},
        {AppleSmoothFontsSizeThresholdKey, Value(5.0f)},
        {AppleSmoothFixedFontsSizeThresholdKey, Value(5.0f)},
        {PageSizeUnitsPreferenceKey, Value(qint64(metric ? 2 : 0))},
        {CenteredRulerOriginPreferenceKey, Value(false)},
        {ShowMailingListDialogKey, Value(true)},
        {DontImportImagesKey, Value(false)},
        {CreateCaptionsFromiPhotoCommentsKey, Value(true)},
        {CreateCaptionsFromiPhotoTitlesKey, Value(false)},
        {PanelOrderRowToleranceKey, Value(10.0f)},
        {NewDocumentTemplatePreferenceKey, Value(qint64(0))},
        {NewDocumentDefaultTemplatePreferenceKey, Value(DefaultTemplateResourcePath)},
        {NewDocumentSaveAsPackageKey, Value(false)},
        {CameraListFailureKey, Value(false)},
        {SuppressCameraDiscoveryWarningKey, Value(false)},
        {CameraPreviewCompatibleModeKey, Value(false)},
        {CenterDodudKey, Value(true)},
        {GuidelinesColorKey, Value(cyan)},
        {SpacingColorKey, Value(cyan)},
        {DefaultZoomKey, Value(1.25f)},
        {VerticalEditorLayoutKey, Value(false)},
        {ForceSoftwareFilteringKey, Value(false)},
        {ShouldRebuildFilterThumbnailsKey, Value(false)},
        {HVContinuousSpellCheckPreferenceKey, Value(true)},
        {MediaBrowserAddedDesktopRootNode, Value(false)},
        {MediaBrowserApplePhotosParserDisabled, Value(false)},
        // Ours: where the "Cache Error" alert sends the user for help.
        {SupportAddressKey, Value(QStringLiteral("support@toonfold.example"))},
    };
}

void RegisteredDefaults::registerDefaults(platform::UserDefaults& defaults)
{
    platform::ValueMap registration;
    for (const auto& [key, value] : registrationTable())
        registration.insert(key, value);
    defaults.registerDefaults(registration);
}

}  // namespace ToonfoldDocuments

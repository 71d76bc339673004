#pragma once

// The application's registered user defaults: one table of key and value, in the order
// the preferences know them, registered in one call. A value the user has stored wins.
// docs/shell.md says who reads each.

#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/Value.h>

#include <QList>
#include <QPair>
#include <QString>

namespace ToonfoldDocuments {

inline const QString ClipElementsPreferenceKey = QStringLiteral("ClipElementsPreference");
inline const QString PlaySoundsPreferenceKey = QStringLiteral("PlaySoundsPreference");
// Text-smoothing thresholds of the original platform; registered, no effect here.
inline const QString AppleAntiAliasingThresholdKey = QStringLiteral("AppleAntiAliasingThreshold");
inline const QString AppleSmoothFontsSizeThresholdKey = QStringLiteral("AppleSmoothFontsSizeThreshold");
inline const QString AppleSmoothFixedFontsSizeThresholdKey = QStringLiteral("AppleSmoothFixedFontsSizeThreshold");
inline const QString CenteredRulerOriginPreferenceKey = QStringLiteral("CenteredRulerOriginPreference");
inline const QString ShowMailingListDialogKey = QStringLiteral("ShowMailingListDialog");
inline const QString CreateCaptionsFromiPhotoCommentsKey = QStringLiteral("CreateCaptionsFromiPhotoComments");
inline const QString CreateCaptionsFromiPhotoTitlesKey = QStringLiteral("CreateCaptionsFromiPhotoTitles");
inline const QString PanelOrderRowToleranceKey = QStringLiteral("PanelOrderRowTolerance");
// 0: New and an untitled request show the template chooser; else the default template.
inline const QString NewDocumentTemplatePreferenceKey = QStringLiteral("NewDocumentTemplatePreference");
inline const QString CameraListFailureKey = QStringLiteral("CameraListFailure");
inline const QString SuppressCameraDiscoveryWarningKey = QStringLiteral("SuppressCameraDiscoveryWarning");
inline const QString CameraPreviewCompatibleModeKey = QStringLiteral("CameraPreviewCompatibleMode");
inline const QString CenterDodudKey = QStringLiteral("CenterDodud");
inline const QString GuidelinesColorKey = QStringLiteral("GuidelinesColor");
inline const QString SpacingColorKey = QStringLiteral("SpacingColor");
inline const QString DefaultZoomKey = QStringLiteral("DefaultZoom");
inline const QString VerticalEditorLayoutKey = QStringLiteral("VerticalEditorLayout");
inline const QString ForceSoftwareFilteringKey = QStringLiteral("ForceSoftwareFiltering");
inline const QString ShouldRebuildFilterThumbnailsKey = QStringLiteral("ShouldRebuildFilterThumbnails");
inline const QString HVContinuousSpellCheckPreferenceKey = QStringLiteral("HVContinuousSpellCheckPreference");
inline const QString MediaBrowserAddedDesktopRootNode = QStringLiteral("MediaBrowserAddedDesktopRootNode");
inline const QString MediaBrowserApplePhotosParserDisabled = QStringLiteral("MediaBrowserApplePhotosParserDisabled");

class RegisteredDefaults {
public:
    using Table = QList<QPair<QString, platform::Value>>;

    // Key and registered value, in order. Page-size units are 2 (centimetres) where the
    // current locale is metric, else 0 (inches); the guide colours are the colour text
    // of calibrated cyan.
    static Table registrationTable();
    // Registers the whole table in one call.
    static void registerDefaults(platform::UserDefaults& defaults);
};

}  // namespace ToonfoldDocuments

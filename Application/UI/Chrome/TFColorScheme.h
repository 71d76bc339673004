#pragma once

// The application's colour scheme: registers its colours, gradients, shadows and font
// with the shared ZVAppTheme, which the panes, the comic view and the chrome read by
// key. The application delegate's initialiser calls deploy once; a second call sets the
// same values again.
//
// Main thread only (the theme's entries are).

#include <QString>

inline const QString TFSidebarBackgroundColor = QStringLiteral("TFSidebarBackgroundColor");
inline const QString TFDragSourceBackgroundColor = QStringLiteral("TFDragSourceBackgroundColor");
inline const QString HVDodudViewBackgroundColor = QStringLiteral("HVDodudViewBackgroundColor");
inline const QString TFDodudEditorBackgroundColor = QStringLiteral("TFDodudEditorBackgroundColor");
inline const QString TFSoftGrayGradient = QStringLiteral("TFSoftGrayGradient");
inline const QString HVPageSelectionGradient = QStringLiteral("HVPageSelectionGradient");
inline const QString HVDodudPageShadow = QStringLiteral("HVDodudPageShadow");
inline const QString HVDodudViewDecorationFont = QStringLiteral("HVDodudViewDecorationFont");
inline const QString HVDodudViewDecorationFontColor = QStringLiteral("HVDodudViewDecorationFontColor");
inline const QString HVDodudViewDecorationFillColor = QStringLiteral("HVDodudViewDecorationFillColor");
inline const QString HVDodudViewDecorationShadow = QStringLiteral("HVDodudViewDecorationShadow");

class TFColorScheme {
public:
    // Registers the scheme: the four background colours in one dictionary, the two
    // gradients in a second, then the shadows, the decoration font and its two colours
    // one by one.
    static void deploy();
};

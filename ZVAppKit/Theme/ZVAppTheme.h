#pragma once

// The one process-wide store of the appearance values of the program's own views:
// colours, gradients, shadows, fonts and flags, each under a string key. Views ask the
// shared theme by key every time they draw, so a change shows at their next redraw.
//
// Values are runtime values: colours (platform::Color), gradients (ZVGradient objects,
// which stand for the platform's gradient class), shadows (platform::ShadowValue),
// fonts (platform::Font) and boolean numbers. Nothing checks the kind: the four
// lookups are one lookup.
//
// Themes are never freed. Every theme made becomes the shared one (a later one replaces
// an earlier one); the shared theme is made at the first sharedAppTheme. The theme's
// entries are read and written on the main thread only; making and finding the shared
// theme takes a lock.

#include <Platform/Core/Value.h>

#include <QString>

inline const QString ZVAppThemeEdgeColor = QStringLiteral("ZVAppThemeEdgeColor");
inline const QString ZVAppThemeBackgroundColor = QStringLiteral("ZVAppThemeBackgroundColor");
inline const QString ZVAppThemeForegroundColor = QStringLiteral("ZVAppThemeForegroundColor");
inline const QString ZVAppThemeDisabledTintColor = QStringLiteral("ZVAppThemeDisabledTintColor");
inline const QString ZVAppThemeHighlightTintColor = QStringLiteral("ZVAppThemeHighlightTintColor");
inline const QString ZVAppThemeTextColor = QStringLiteral("ZVAppThemeTextColor");
inline const QString ZVAppThemeWindowColor = QStringLiteral("ZVAppThemeWindowColor");
inline const QString ZVAppThemeWindowTitleFontColor = QStringLiteral("ZVAppThemeWindowTitleFontColor");
inline const QString ZVAppThemeBottomEtchShadow = QStringLiteral("ZVAppThemeBottomEtchShadow");
inline const QString ZVAppThemeTopEtchShadow = QStringLiteral("ZVAppThemeTopEtchShadow");
inline const QString ZVAppThemeToolbarGradient = QStringLiteral("ZVAppThemeToolbarGradient");
inline const QString ZVAppThemeScrollAccessoryGradient = QStringLiteral("ZVAppThemeScrollAccessoryGradient");

class ZVAppTheme {
public:
    // The shared theme, made (with the built-in entries) when there is none yet.
    static ZVAppTheme* sharedAppTheme();
    // A new theme with the built-in entries; it becomes the shared theme.
    static ZVAppTheme* alloc();

    // Merges every entry of the dictionary; an entry replaces the value of its key.
    void registerTheme(const platform::ValueMap& theme);

    // The stored value, or nil when the key is absent.
    platform::Value colorForKey(const QString& key) const;
    platform::Value gradientForKey(const QString& key) const;
    platform::Value shadowForKey(const QString& key) const;
    platform::Value fontForKey(const QString& key) const;
    // The stored value as a boolean; false when the key is absent.
    bool boolForKey(const QString& key) const;

    void setColor(const platform::Value& color, const QString& key);
    void setGradient(const platform::Value& gradient, const QString& key);
    void setShadow(const platform::Value& shadow, const QString& key);
    void setFont(const platform::Value& font, const QString& key);
    void setBool(bool flag, const QString& key);
    void removeObjectForKey(const QString& key);

    ZVAppTheme(const ZVAppTheme&) = delete;
    ZVAppTheme& operator=(const ZVAppTheme&) = delete;

private:
    ZVAppTheme();
    ~ZVAppTheme() = default;
    platform::Value objectForKey(const QString& key) const;

    platform::ValueMap _themeSettings;
};

/*
 * A map from string keys to appearance values, with one current theme shared by the process.
 * sharedAppTheme creates that theme through alloc on first use, and the constructor fills in the
 * built-in entries. The typed setters and registerTheme write into the same map, and the typed
 * lookups all read it through objectForKey. The lock covers the shared pointer and the list of
 * themes, not the entries.
 */
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/ShadowValue.h>

#include <mutex>
#include <vector>

namespace {

// The class lock: recursive, since sharedAppTheme makes the theme while holding it.
std::recursive_mutex& classLock()
{
    static std::recursive_mutex lock;
    return lock;
}

ZVAppTheme*& sharedTheme()
{
    // Guarded by classLock: both functions that use this pointer hold the lock.
    static ZVAppTheme* theme = nullptr;
    return theme;
}

// Every theme ever made: none is freed, and each stays reachable for the process.
std::vector<ZVAppTheme*>& allThemes()
{
    // The vector is on the heap and not deleted, so it outlasts the destruction of static objects
    // at exit.
    static auto* themes = new std::vector<ZVAppTheme*>();
    return *themes;
}

// The offset is vertical only; the two etch shadows differ in its sign and in colour.
platform::Value shadowValue(double height, const platform::Color& color)
{
    return platform::ShadowValue(platform::Size(0, height), 0, color.toValue()).toValue();
}

}  // namespace

ZVAppTheme* ZVAppTheme::sharedAppTheme()
{
    std::lock_guard guard(classLock());
    // alloc installs the new theme itself, so its result is not needed here. It takes the lock a
    // second time on the same thread.
    if (!sharedTheme())
        alloc();
    return sharedTheme();
}

ZVAppTheme* ZVAppTheme::alloc()
{
    std::lock_guard guard(classLock());
    auto* theme = new ZVAppTheme();   // never freed: themes live as long as the process
    allThemes().push_back(theme);
    // Pointers obtained earlier stay valid but still lead to the previous theme; entries set on
    // that one are not carried over.
    sharedTheme() = theme;
    return theme;
}

// Fills in no font and no flag, so those lookups find nothing until a caller has stored a value.
ZVAppTheme::ZVAppTheme()
{
    using platform::Color;
    _themeSettings.insert(ZVAppThemeEdgeColor, Color::colorWithCalibratedRed(0.72, 0.72, 0.72, 1.0).toValue());
    _themeSettings.insert(ZVAppThemeBackgroundColor, Color::whiteColor().toValue());
    _themeSettings.insert(ZVAppThemeForegroundColor, Color::darkGrayColor().toValue());
    _themeSettings.insert(ZVAppThemeDisabledTintColor, Color::colorWithCalibratedWhite(1.0, 0.3).toValue());
    _themeSettings.insert(ZVAppThemeHighlightTintColor, Color::colorWithCalibratedWhite(0.0, 0.2).toValue());
    _themeSettings.insert(ZVAppThemeTextColor, Color::blackColor().toValue());
    _themeSettings.insert(ZVAppThemeWindowColor, ZVAdditions::colorWithCalibratedHexRGB(0x75838E, 1.0f).toValue());
    _themeSettings.insert(ZVAppThemeWindowTitleFontColor, Color::whiteColor().toValue());
    _themeSettings.insert(ZVAppThemeBottomEtchShadow, shadowValue(-1, Color::whiteColor()));
    _themeSettings.insert(ZVAppThemeTopEtchShadow, shadowValue(+1, Color::blackColor()));
    _themeSettings.insert(ZVAppThemeToolbarGradient,
                          platform::Value(ZVGradient::gradientWithStartingColor(
                              ZVAdditions::colorWithCalibratedHexRGB(0x131D28, 1.0f),
                              ZVAdditions::colorWithCalibratedHexRGB(0x334657, 1.0f))));
    _themeSettings.insert(ZVAppThemeScrollAccessoryGradient,
                          platform::Value(ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedWhite(0.85, 1.0),
                                                                                Color::colorWithCalibratedWhite(0.99, 1.0))));
}

// Keys missing from the dictionary keep their present values, so a partial theme can be laid over
// the built-in entries.
void ZVAppTheme::registerTheme(const platform::ValueMap& theme)
{
    for (auto it = theme.begin(); it != theme.end(); ++it)
        _themeSettings.insert(it.key(), it.value());
}

platform::Value ZVAppTheme::objectForKey(const QString& key) const
{
    return _themeSettings.value(key);
}

platform::Value ZVAppTheme::colorForKey(const QString& key) const
{
    return objectForKey(key);
}

platform::Value ZVAppTheme::gradientForKey(const QString& key) const
{
    return objectForKey(key);
}

platform::Value ZVAppTheme::shadowForKey(const QString& key) const
{
    return objectForKey(key);
}

platform::Value ZVAppTheme::fontForKey(const QString& key) const
{
    return objectForKey(key);
}

bool ZVAppTheme::boolForKey(const QString& key) const
{
    return objectForKey(key).toBool();
}

// The key alone decides the place: a colour stored under a gradient's key replaces the gradient.
void ZVAppTheme::setColor(const platform::Value& color, const QString& key)
{
    _themeSettings.insert(key, color);
}

void ZVAppTheme::setGradient(const platform::Value& gradient, const QString& key)
{
    _themeSettings.insert(key, gradient);
}

void ZVAppTheme::setShadow(const platform::Value& shadow, const QString& key)
{
    _themeSettings.insert(key, shadow);
}

void ZVAppTheme::setFont(const platform::Value& font, const QString& key)
{
    _themeSettings.insert(key, font);
}

void ZVAppTheme::setBool(bool flag, const QString& key)
{
    _themeSettings.insert(key, platform::Value(flag));
}

// Does not bring back a built-in value; the key reads as nil until something is stored again.
void ZVAppTheme::removeObjectForKey(const QString& key)
{
    _themeSettings.remove(key);
}

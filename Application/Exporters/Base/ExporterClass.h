#pragma once

// What an exporter class answers before any exporter of it exists: how menus, the
// toolbar and the exporter picker show it, whether it can run on this computer, and how
// to make one. Each exporter class has one, made once (a function-local static); the
// registry (ExporterFactory) finds them by name.
//
// Texts are the English keys of the main bundle's string table; the localized forms
// come from the accessors.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Dodud;
class Exporter;

// The platform's modifier bits of a key equivalent (Command is Ctrl here, Option Alt).
inline constexpr std::uint32_t ExporterCommandKeyMask = 1u << 20;
inline constexpr std::uint32_t ExporterAlternateKeyMask = 1u << 19;

struct ExporterClass {
    QString name{};                     // "ImageFile_Exporter"
    QString localizedNameKey{};         // the export menu item's title: "Export to Image(s)..."
    QString keyEquivalent{};            // "" for none
    std::uint32_t keyEquivalentModifierMask = 0;
    bool toolbarCompatible = false;
    bool defaultToolbarItem = false;
    QString toolIdentifier{};           // null for none
    QString toolIconName{};             // the picker tile's picture (a resource name); null for none
    QString toolNameKey{};              // the tile's label
    QString toolDescriptionKey{};       // shown when the tile is chosen; also the tool tip
    std::function<bool()> available{};  // empty: always available
    // exporterForDodud:displayName: — a new exporter with its controls set up.
    std::function<std::shared_ptr<Exporter>(std::shared_ptr<Dodud>, const QString&)> make{};

    // The interface file: the class name with "_Exporter" removed.
    QString nibName() const;
    QString localizedName() const;
    QString toolName() const;
    QString toolDescription() const;
    QString toolTip() const { return toolDescription(); }
    bool isAvailable() const { return !available || available(); }
};

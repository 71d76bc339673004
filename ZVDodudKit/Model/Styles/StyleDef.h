#pragma once

// One named style of a comic: a flat table of values under style keys. The stylesheet
// and every element of the style share the one object, so identity matters. A style
// knows nothing of style types, defaults or elements: it stores, reads, compares,
// copies and encodes its values, and announces every notified change.
//
// Style keys are not properties: reads fall through to valueForUndefinedKey and writes
// to setValueForUndefinedKey. A notified write is announced to key-value observers of
// the key and posts StyleValueWillChangeNotification / StyleValueChangedNotification;
// the raw writes (changeValue and its typed forms) are neither. Made with
// std::make_shared (the notifications carry the style).

#include <ZVDodudKit/Model/Styles/StyleAccess.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class Dodud;

class StyleDef : public platform::Object, public StyleAccess {
public:
    StyleDef() = default;   // no name, no values
    StyleDef(const StyleDef& other);   // see copy()
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The same name and the same value objects (shared, not copied); neither the
    // fragment cache nor the in-use mark.
    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // Every key that has a value, in key order.
    QStringList keys() const { return _settings.keys(); }
    const QString& name() const { return _name; }
    void setName(const QString& name);
    // The localised "Default" for the style named "default", else the name.
    QString localizedName() const;
    // Always true for the style named "default"; otherwise the mark.
    bool inUse() const;
    void setInUse(bool inUse) { _inUse = inUse; }

    // The fragments present, built from the keys at the first call; afterwards it grows
    // only through addFragment (a key of a new fragment written later does not enter it).
    QStringList styleFragments() const override;
    bool includesFragmentNamed(const QString& fragment) const;
    void addFragment(const QString& fragment);

    // A key ending in "_valid" answers whether the fragment before the suffix is
    // included; any other key its value (nil when there is none).
    platform::Value valueForUndefinedKey(QStringView key) const override;
    std::int32_t intValueForKey(QStringView key) const override;
    float floatValueForKey(QStringView key) const override;
    bool boolValueForKey(QStringView key) const override;

    // Raw writes: the value is stored (nil removes the key), nothing is announced.
    void changeValue(const platform::Value& value, QStringView key);
    void changeIntValue(std::int32_t value, QStringView key);
    void changeFloatValue(float value, QStringView key);
    void changeBoolValue(bool value, QStringView key);

    // Counts the writes of values (not changes inside a value object): what elements
    // derive from the style is kept for one revision.
    std::uint64_t revision() const { return _revision; }

    // The notified write.
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    void setIntValue(std::int32_t value, QStringView key) override;
    void setFloatValue(float value, QStringView key) override;
    void setBoolValue(bool value, QStringView key) override;

    // Rebinds the picture references of the fill and texture fragments to the comic's
    // picture store and counts this style as one more user of each.
    void reconnectImagesFromDodud(Dodud& dodud);

    // Orderings (-1, 0, 1) for sorting. compare: by name. smartCompare: the very same
    // style is the same; a style named "default" comes first (before another one too).
    int compare(const StyleDef& other) const;
    int smartCompare(const StyleDef& other) const;
    // Equal names, and every key of this style has an equal value in the other; keys
    // that only the other has are not looked at.
    bool isEqualToStyleDef(const StyleDef& other) const;
    // "StyleDef [0x...] <localized name>: _settings = {...}".
    QString description() const override;

private:
    bool _inUse = false;
    QString _name;
    mutable std::optional<QStringList> _fragments;
    platform::ValueMap _settings;
    std::uint64_t _revision = 0;
};

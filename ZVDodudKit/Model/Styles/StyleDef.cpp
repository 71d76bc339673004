/*
 * Stores a named set of style values in a map and offers two ways to write them. The change
 * methods alter the map without telling anyone; the set methods go through key-value coding to
 * setValueForUndefinedKey, which informs observers and posts a notification before and after that
 * same plain write. Reads of style keys arrive in valueForUndefinedKey, which also answers whether
 * a fragment is present. The fragments are worked out from the keys on first request and then kept
 * as a list. _revision rises with each write to the map and with decoding.
 */
#include <ZVDodudKit/Model/Styles/StyleDef.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>

using platform::Value;

namespace {

// Documents hold these two keys, so they have to stay as they are for existing styles to load.
constexpr char16_t NameKey[] = u"_name";
constexpr char16_t SettingsKey[] = u"_settings";

}  // namespace

const platform::ClassInfo& StyleDef::staticClassInfo()
{
    // Built on the first call and shared by all styles. "localizedName" has no setter, so it can
    // only be read.
    static const platform::ClassInfo info = platform::ClassBuilder<StyleDef, platform::Object>("StyleDef")
        .property("name", &StyleDef::name, &StyleDef::setName)
        .property("localizedName", [](const StyleDef& s) { return Value(s.localizedName()); }, nullptr)
        .property("inUse", &StyleDef::inUse, &StyleDef::setInUse)
        // Observing a style's properties as a whole does nothing: its values are
        // observed key by key.
        .shouldObserve([](QStringView) { return false; })
        .build();
    return info;
}

// Only the name and the settings are taken over here, not the in-use flag. Each value passes
// through changeValue, so three settings raise the new style's revision by three, and no
// notification is posted.
StyleDef::StyleDef(const StyleDef& other) : platform::Object(other), _name(other._name)
{
    for (auto it = other._settings.cbegin(); it != other._settings.cend(); ++it)
        changeValue(it.value(), it.key());
}

std::shared_ptr<platform::Object> StyleDef::copy() const
{
    return std::make_shared<StyleDef>(*this);
}

// A null name is written as nil, which initWithCoder accepts, so an unnamed style can be stored.
void StyleDef::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(_name.isNull() ? Value() : Value(_name), NameKey);
    coder.encodeObject(Value(_settings), SettingsKey);
}

bool StyleDef::initWithCoder(platform::Coder& coder)
{
    // Both values are read and checked before either member is assigned, so an exception leaves
    // the style as it was. An absent name or table is accepted.
    const Value name = coder.decodeObjectForKey(NameKey);
    const Value settings = coder.decodeObjectForKey(SettingsKey);
    // A name or a table of another kind makes the style unusable: it is dropped.
    if (!name.isNil() && !name.isString())
        throw platform::DecodingError("the name of a style is not a string");
    if (!settings.isNil() && !settings.isMap())
        throw platform::DecodingError("the settings of a style are not a map");
    _name = name.toString();
    _settings = settings.toMap();
    ++_revision;
    return true;
}

void StyleDef::setName(const QString& name)
{
    changeValueForKey(u"name", [&] { _name = name; });
}

QString StyleDef::localizedName() const
{
    if (_name == StyleNameDefault)
        return platform::Bundle::mainBundle().localizedString(QStringLiteral("Default"), QString(), QString());
    return _name;
}

// The default style counts as in use whatever the flag says, so setting the flag to false has no
// visible effect on it.
bool StyleDef::inUse() const
{
    return _name == StyleNameDefault || _inUse;
}

// The first call walks the settings and adds the fragment of each key once, so several keys of one
// fragment give one entry. Later calls return the kept list without another walk.
QStringList StyleDef::styleFragments() const
{
    if (!_fragments) {
        QStringList fragments;
        for (auto it = _settings.cbegin(); it != _settings.cend(); ++it) {
            const QString fragment = ZVDodudModel::fragmentOfKey(it.key());
            if (!fragments.contains(fragment))
                fragments << fragment;
        }
        _fragments = std::move(fragments);
    }
    return *_fragments;
}

bool StyleDef::includesFragmentNamed(const QString& fragment) const
{
    return styleFragments().contains(fragment);
}

// The call to styleFragments fills the list first; without it _fragments could be empty when it is
// dereferenced. The fragment is added to the list only, and no setting is written for it.
void StyleDef::addFragment(const QString& fragment)
{
    styleFragments();
    if (!_fragments->contains(fragment))
        _fragments->append(fragment);
}

// A key ending in the suffix is a question about a fragment: the suffix is cut off and the rest is
// taken as the fragment's name. For other keys, one that is not in the settings gives a default
// Value.
Value StyleDef::valueForUndefinedKey(QStringView key) const
{
    if (key.endsWith(ZVDodudModel::FragmentValidSuffix))
        return Value(includesFragmentNamed(key.chopped(ZVDodudModel::FragmentValidSuffix.size()).toString()));
    return _settings.value(key.toString());
}

std::int32_t StyleDef::intValueForKey(QStringView key) const
{
    return valueForKey(key).toInt();
}

float StyleDef::floatValueForKey(QStringView key) const
{
    return valueForKey(key).toFloat();
}

bool StyleDef::boolValueForKey(QStringView key) const
{
    return valueForKey(key).toBool();
}

// A nil value removes the key, so the map holds no nil entries. The revision goes up even when the
// value written equals the old one. Nothing is announced, which suits setup and copying; changes
// that undo must record go through the set methods.
void StyleDef::changeValue(const Value& value, QStringView key)
{
    if (value.isNil())
        _settings.remove(key.toString());
    else
        _settings.insert(key.toString(), value);
    ++_revision;
}

void StyleDef::changeIntValue(std::int32_t value, QStringView key)
{
    changeValue(Value(value), key);
}

void StyleDef::changeFloatValue(float value, QStringView key)
{
    changeValue(Value(value), key);
}

void StyleDef::changeBoolValue(bool value, QStringView key)
{
    changeValue(Value(value), key);
}

void StyleDef::setValueForUndefinedKey(const Value& value, QStringView key)
{
    // Observers of the key hear the change around both notifications, so that what the
    // notifications' receivers change is recorded for undo before the style's own change
    // (undo then puts the style back first).
    changeValueForKey(key, [&] {
        // The old value has to be read before changeValue overwrites it. Both notifications get
        // the same map, so receivers of the second one can still see what was there before.
        Value old = valueForKey(key);
        platform::ValueMap info;
        info.insert(ZVDodudModel::StyleKeyPathKey, Value(key.toString()));
        // A missing value is entered as the null object, so receivers find both keys in the map
        // even when a value is being added or removed.
        info.insert(ZVDodudModel::StyleOldValueKey, old.isNil() ? Value::null() : old);
        info.insert(ZVDodudModel::StyleNewValueKey, value.isNil() ? Value::null() : value);
        // This needs the style to be held by a shared pointer already, so announced writes are not
        // possible on a style on the stack or during construction.
        auto self = std::static_pointer_cast<StyleDef>(shared_from_this());
        ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
        center.postNotificationName(StyleValueWillChangeNotification, self, info);
        changeValue(value, key);
        center.postNotificationName(StyleValueChangedNotification, self, info);
    });
}

// setValueForKey finds no property of that name for a style key and so ends in
// setValueForUndefinedKey, unlike changeIntValue, which writes directly.
void StyleDef::setIntValue(std::int32_t value, QStringView key)
{
    setValueForKey(Value(value), key);
}

void StyleDef::setFloatValue(float value, QStringView key)
{
    setValueForKey(Value(value), key);
}

void StyleDef::setBoolValue(bool value, QStringView key)
{
    setValueForKey(Value(value), key);
}

// Exchanges the fill and texture pictures for those the document's manager has under the same ID.
// The exchange uses changeValue, so it is neither announced nor recorded for undo.
void StyleDef::reconnectImagesFromDodud(Dodud& dodud)
{
    const std::shared_ptr<ImageManager> manager = dodud.imageManager();
    const std::pair<const QString*, const QString*> pictures[] = {
        {&ZVDodudModel::FragmentFill, &StyleFillImageID},
        {&ZVDodudModel::FragmentTexture, &StyleTextureImageID},
    };
    for (const auto& [fragment, key] : pictures) {
        if (!includesFragmentNamed(*fragment))
            continue;
        std::shared_ptr<ImageHandle> handle = valueForKey(*key).objectAs<ImageHandle>();
        // A handle is kept as it is only when it is a bundled image that already belongs to this
        // manager. Without a manager no handle is exchanged.
        if (handle && manager && (!handle->isBundledImage() || handle->manager() != manager)) {
            std::shared_ptr<ImageHandle> own = manager->handleForID(handle->imageID());
            if (own != handle) {
                changeValue(Value(own), *key);
                handle = own;
            }
        }
        // The test is repeated because the lookup may have replaced the handle; use() is then
        // called on the one that stays in the style.
        if (handle)
            handle->use();
    }
}

// Reduces the result to -1, 0 or 1. The comparison is case-sensitive by character code, so "Zebra"
// sorts before "apple".
int StyleDef::compare(const StyleDef& other) const
{
    const int c = _name.compare(other._name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Puts the default style ahead of the others whatever their names; the rest are sorted by compare.
int StyleDef::smartCompare(const StyleDef& other) const
{
    if (this == &other)
        return 0;
    if (_name == StyleNameDefault)
        return -1;
    if (other._name == StyleNameDefault)
        return 1;
    return compare(other);
}

bool StyleDef::isEqualToStyleDef(const StyleDef& other) const
{
    if (_name != other._name)
        return false;
    for (auto it = _settings.cbegin(); it != _settings.cend(); ++it)
        if (!(it.value() == other._settings.value(it.key())))
            return false;
    return true;
}

// The identity is printed in base 16 to match the 0x in front of it.
QString StyleDef::description() const
{
    return QStringLiteral("%1 [0x%2] %3: _settings = %4")
        .arg(className(), QString::number(identity(), 16), localizedName(), Value(_settings).description());
}

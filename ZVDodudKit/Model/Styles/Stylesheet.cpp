#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Styles/StyleAccess.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Core/Coder.h>

#include <QHash>

#include <algorithm>
#include <stdexcept>

using platform::Value;

namespace {

constexpr char16_t StylesKey[] = u"Styles";

// A value for another style: objects (gradients) are copied, values shared.
Value copiedValue(const Value& value)
{
    if (!value.isObject())
        return value;
    try {
        return Value(value.toObject()->copy());
    } catch (const std::logic_error&) {
        return value;
    }
}

}  // namespace

Stylesheet::~Stylesheet()
{
    clean();
}

const platform::ClassInfo& Stylesheet::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Stylesheet, platform::Object>("Stylesheet")
        .property("styles",
                  [](const Stylesheet& s) {
                      platform::ValueMap map;
                      for (auto it = s.styles().cbegin(); it != s.styles().cend(); ++it) {
                          platform::ValueList list;
                          for (const auto& style : it.value())
                              list.append(Value(style));
                          map.insert(it.key(), Value(std::move(list)));
                      }
                      return Value(std::move(map));
                  },
                  nullptr)
        .build();
    return info;
}

// --- Coding

void Stylesheet::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(valueForKey(u"styles"), StylesKey);
}

bool Stylesheet::initWithCoder(platform::Coder& coder)
{
    const Value stored = coder.decodeObjectForKey(StylesKey);
    if (!stored.isNil() && !stored.isMap())
        ZVDodudModel::reportInvalidMember(coder, stored, "stylesheets");
    const platform::ValueMap& map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        StyleList& list = _styles[it.key()];
        if (!it.value().isList())
            ZVDodudModel::reportInvalidMember(coder, it.value(), "style lists");
        for (const Value& member : it.value().toList()) {
            if (std::shared_ptr<StyleDef> style = member.objectAs<StyleDef>())
                list.push_back(std::move(style));
            else
                ZVDodudModel::reportInvalidMember(coder, member, "styles");
        }
    }
    for (const QString& type : styleTypes()) {
        if (!styleWithName(StyleNameDefault, type))
            _styles[type].push_back(defaultStyleForType(type));
    }
    _ensureRequiredFragmentsAndKeysArePresentForStyles();
    for (const StyleList& list : _styles)
        for (const auto& style : list)
            startObservingStyle(*style);
    return true;
}

// --- The vocabulary

const QStringList& Stylesheet::styleTypes()
{
    static const QStringList types = {
        QStringLiteral("Caption"), QStringLiteral("Panel"), QStringLiteral("Image"), QStringLiteral("Balloon"),
        QStringLiteral("Page"), QStringLiteral("Lettering"), QStringLiteral("Shape"), QStringLiteral("Stamp"),
    };
    return types;
}

QStringList Stylesheet::readableTypes()
{
    return {QStringLiteral("comicss")};
}

const QStringList* Stylesheet::keysInFragment(const QString& fragment)
{
    static const QHash<QString, QStringList> listed = [] {
        QHash<QString, QStringList> keys;
        for (const ZVDodudModel::StyleDefault& row : ZVDodudModel::styleDefaults()) {
            QStringList& list = keys[row.fragment];
            if (row.listed)
                list << row.key;
        }
        return keys;
    }();
    const auto it = listed.constFind(fragment);
    return it == listed.cend() ? nullptr : &*it;
}

QString Stylesheet::fragmentOfKey(QStringView key)
{
    return ZVDodudModel::fragmentOfKey(key);
}

void Stylesheet::_setDefaultValuesInStyle(StyleDef& style, const QString& fragment)
{
    for (const ZVDodudModel::StyleDefault* row : ZVDodudModel::styleDefaultsOfFragment(fragment)) {
        const Value value = row->makeDefault();
        if (!value.isNil())
            style.changeValue(value, row->key);
    }
    if (const QStringList* keys = keysInFragment(fragment))
        for (const QString& key : *keys)
            if (key != StyleFillImageID && key != StyleTextureImageID && style.valueForKey(key).isNil())
                ZV_WARN(QStringLiteral("Missing default value for key %1 of style fragment %2").arg(key, fragment));
}

std::shared_ptr<StyleDef> Stylesheet::defaultStyleForType(const QString& type)
{
    auto style = std::make_shared<StyleDef>();
    style->setName(StyleNameDefault);
    for (const QString& fragment : ZVDodudModel::requiredStyleFragmentsOfType(type))
        _setDefaultValuesInStyle(*style, fragment);
    if (const ZVDodudModel::ElementClass* cls = ZVDodudModel::elementClassNamed(type))
        cls->adjustDefaultValuesInStyle(*style);
    return style;
}

std::shared_ptr<Stylesheet> Stylesheet::defaultStylesheetForTypes(const QStringList& types)
{
    auto stylesheet = std::make_shared<Stylesheet>();
    for (const QString& type : types)
        stylesheet->addStyle(defaultStyleForType(type), type);
    return stylesheet;
}

QStringList Stylesheet::commonFragmentsForObjects(const std::vector<const StyleAccess*>& objects)
{
    if (objects.empty())
        return {};
    const StyleAccess* first = objects.front();
    std::vector<const StyleAccess*> others;
    for (const StyleAccess* o : objects)
        if (o != first)
            others.push_back(o);
    QStringList common;
    for (const QString& fragment : first->styleFragments())
        if (_fragmentIsCommonToObjects(fragment, others))
            common << fragment;
    return common;
}

bool Stylesheet::_fragmentIsCommonToObjects(const QString& fragment, const std::vector<const StyleAccess*>& objects)
{
    return std::all_of(objects.begin(), objects.end(), [&](const StyleAccess* o) { return o->styleFragments().contains(fragment); });
}

// --- The styles

const Stylesheet::StyleList* Stylesheet::stylesForType(const QString& type) const
{
    const auto it = _styles.constFind(type);
    return it == _styles.cend() ? nullptr : &*it;
}

std::shared_ptr<StyleDef> Stylesheet::styleWithName(const QString& name, const QString& type) const
{
    if (const StyleList* list = stylesForType(type))
        for (const auto& style : *list)
            if (style->name() == name)
                return style;
    return nullptr;
}

QString Stylesheet::typeOfStyle(const StyleDef& style) const
{
    for (auto it = _styles.cbegin(); it != _styles.cend(); ++it)
        for (const auto& s : it.value())
            if (s.get() == &style)
                return it.key();
    return QString();
}

bool Stylesheet::hasStyle(const StyleDef& style) const
{
    return !typeOfStyle(style).isNull();
}

bool Stylesheet::_hasStyleNamed(const QString& name) const
{
    for (const StyleList& list : _styles)
        for (const auto& style : list)
            if (style->name() == name)
                return true;
    return false;
}

QString Stylesheet::_generateStyleName() const
{
    for (int i = 0; i < 10000; ++i) {
        const QString name = QStringLiteral("UserStyle%1").arg(i, 4, 10, QLatin1Char('0'));
        if (!_hasStyleNamed(name))
            return name;
    }
    return QString();
}

std::shared_ptr<StyleDef> Stylesheet::newUserDefinedStyle() const
{
    const QString name = _generateStyleName();
    if (name.isNull())
        return nullptr;
    auto style = std::make_shared<StyleDef>();
    style->setName(name);
    return style;
}

void Stylesheet::addStyle(const std::shared_ptr<StyleDef>& style, const QString& type)
{
    insertObjectInStyles(style, type, _styles[type].size());
}

void Stylesheet::removeStyle(const std::shared_ptr<StyleDef>& style, const QString& type)
{
    const StyleList* list = stylesForType(type);
    if (!list || !style)
        return;
    const auto it = std::find(list->begin(), list->end(), style);
    if (it != list->end())
        removeObjectFromStyles(style, type, std::size_t(it - list->begin()));
}

void Stylesheet::insertObjectInStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index)
{
    if (!style)
        return;
    StyleList& list = _styles[type];
    if (index > list.size())
        throw std::out_of_range("style index beyond the list");
    auto self = std::static_pointer_cast<Stylesheet>(shared_from_this());
    if (const std::shared_ptr<Dodud> comic = dodud())
        comic->registerUndoOfStyleAddedToStyles(style, type, index, self);
    changeValueForKey(u"styles", [&] { list.insert(list.begin() + std::ptrdiff_t(index), style); });
    ZVNotificationCenter::defaultCenter().postNotificationName(
        StylesheetAddedStyleNotification, self,
        platform::ValueMap{{ZVDodudModel::StylesheetStyleKey, Value(style)}, {ZVDodudModel::StylesheetTypeKey, Value(type)}});
    if (!_clean)
        startObservingStyle(*style);
}

void Stylesheet::removeObjectFromStyles(const std::shared_ptr<StyleDef>&, const QString& type, std::size_t index)
{
    const auto found = _styles.find(type);
    if (found == _styles.end() || index >= found->size())
        throw std::out_of_range("style index beyond the list");
    const std::shared_ptr<StyleDef> style = found->at(index);
    auto self = std::static_pointer_cast<Stylesheet>(shared_from_this());
    if (const std::shared_ptr<Dodud> comic = dodud())
        comic->registerUndoOfStyleRemovedFromStyles(style, type, index, self);
    ZVNotificationCenter::defaultCenter().postNotificationName(
        StylesheetRemovedStyleNotification, self,
        platform::ValueMap{{ZVDodudModel::StylesheetStyleKey, Value(style)}, {ZVDodudModel::StylesheetTypeKey, Value(type)}});
    changeValueForKey(u"styles", [&] {
        StyleList& list = _styles[type];
        list.erase(list.begin() + std::ptrdiff_t(index));
    });
    if (!_clean)
        stopObservingStyle(*style);
}

bool Stylesheet::isUsingImage(const ImageHandle& handle) const
{
    for (const StyleList& list : _styles)
        for (const auto& style : list)
            for (const QString* key : {&StyleFillImageID, &StyleTextureImageID})
                if (const auto picture = style->valueForKey(*key).objectAs<ImageHandle>(); picture && picture->isEqual(handle))
                    return true;
    return false;
}

void Stylesheet::reconnectImagesFromDodud(Dodud& dodud)
{
    for (const StyleList& list : _styles)
        for (const auto& style : list)
            style->reconnectImagesFromDodud(dodud);
}

// --- Observation and undo

void Stylesheet::_ensureRequiredFragmentsAndKeysArePresentForStyles()
{
    for (const QString& type : styleTypes()) {
        const QStringList fragments = ZVDodudModel::requiredStyleFragmentsOfType(type);
        const std::shared_ptr<StyleDef> defaults = defaultStyleForType(type);
        for (const auto& style : _styles.value(type)) {
            for (const QString& fragment : fragments) {
                if (!style->includesFragmentNamed(fragment)) {
                    ZV_DEBUG(QStringLiteral("adding missing fragment: '%1' for type: '%2'").arg(fragment, type));
                    _setDefaultValuesInStyle(*style, fragment);
                    style->addFragment(fragment);
                }
                const QStringList* keys = keysInFragment(fragment);
                if (!keys)
                    continue;
                for (const QString& key : *keys) {
                    if (!style->valueForKey(key).isNil())
                        continue;
                    ZV_DEBUG(QStringLiteral("adding missing style key: '%1' for type: '%2'").arg(key, type));
                    // Older balloon styles drew their tails without a width of their own.
                    if (key == StyleBalloonTailWidth)
                        style->changeIntValue(0, key);
                    else
                        style->changeValue(copiedValue(defaults->valueForKey(key)), key);
                }
            }
        }
    }
}

void Stylesheet::startObservingStyle(StyleDef& style)
{
    for (const QString& fragment : style.styleFragments())
        if (const QStringList* keys = keysInFragment(fragment))
            for (const QString& key : *keys)
                style.addObserver(this, key, platform::KeyValueObservingOptionOld | platform::KeyValueObservingOptionNew, nullptr);
}

void Stylesheet::stopObservingStyle(StyleDef& style)
{
    for (const QString& fragment : style.styleFragments())
        if (const QStringList* keys = keysInFragment(fragment))
            for (const QString& key : *keys)
                style.removeObserver(this, key, nullptr);
}

void Stylesheet::clean()
{
    if (_clean)
        return;
    ZVNotificationCenter::defaultCenter().removeObserver(this, ZVNotificationCategory(__PRETTY_FUNCTION__));
    for (const StyleList& list : _styles)
        for (const auto& style : list)
            stopObservingStyle(*style);
    _clean = true;
}

void Stylesheet::observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                        const void* context)
{
    auto* style = dynamic_cast<StyleDef*>(object);
    if (context || !style)
        return Object::observeValueForKeyPath(keyPath, object, change, context);
    if (change.oldValue == change.newValue)
        return;
    const Value old = change.oldValue.isNull() ? Value() : change.oldValue;
    const std::shared_ptr<StyleDef> changed = std::static_pointer_cast<StyleDef>(style->shared_from_this());
    const std::shared_ptr<Dodud> comic = dodud();
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = comic ? comic->undoManager() : nullptr)
        manager->registerUndoer(shared_from_this(), changed, old, keyPath.toString());
    if (fragmentOfKey(keyPath) == ZVDodudModel::FragmentImage)
        ZVNotificationCenter::defaultCenter().postNotificationName(FilterStyleChangedNotification, changed);
}

QString Stylesheet::description() const
{
    return QStringLiteral("%1 [0x%2]: _style classes = %3 {%4}")
        .arg(className(), QString::number(identity(), 16), QString::number(_styles.size()), valueForKey(u"styles").description());
}

#pragma once

// A comic's styles: for each style type (the name of the element class that uses it) an
// ordered list of StyleDefs with one style named "default". The stylesheet is also where
// the style vocabulary comes together: the style types, the keys of each fragment and
// the default styles built from the vocabulary's table (StyleDefaults.h).
//
// It observes every listed key of every style it holds and records the old value with
// the comic's undo manager when one changes; adding and removing styles is announced
// (key "styles" and the stylesheet notifications) and recorded by the comic as one undo
// step of its own. Styles of older documents that lack fragments or keys are completed
// when the stylesheet is decoded. Made with std::make_shared.

#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class Dodud;
class ImageHandle;
class StyleAccess;
class StyleDef;

class Stylesheet : public platform::Object, public ZVKeyPathUndoer {
public:
    using StyleList = std::vector<std::shared_ptr<StyleDef>>;
    using StyleMap = QMap<QString, StyleList>;

    Stylesheet() = default;   // no styles, no comic
    ~Stylesheet() override;   // cleans first
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void encodeWithCoder(platform::Coder& coder) const override;
    // Takes the stored styles, adds the default style of every style type that lacks one,
    // completes the styles' fragments and keys, and starts observing every style.
    bool initWithCoder(platform::Coder& coder) override;

    // --- The vocabulary

    // "Caption", "Panel", "Image", "Balloon", "Page", "Lettering", "Shape", "Stamp".
    static const QStringList& styleTypes();
    // The file types a stylesheet can be read from.
    static QStringList readableTypes();
    // The listed keys of a fragment in table order; null for a name that is no fragment.
    static const QStringList* keysInFragment(const QString& fragment);
    // The text before the first "_" (the whole key when it has none).
    static QString fragmentOfKey(QStringView key);
    // Writes the fragment's defaults with raw writes, then warns of every listed key still
    // without value (but the picture keys, which have no default).
    static void _setDefaultValuesInStyle(StyleDef& style, const QString& fragment);
    // A style named "default" with the defaults of every fragment the type's class
    // requires, adjusted by that class.
    static std::shared_ptr<StyleDef> defaultStyleForType(const QString& type);
    static std::shared_ptr<Stylesheet> defaultStylesheetForTypes(const QStringList& types);
    // The fragments of the first object that every other object has too, in the first
    // object's order (objects that are the first are not compared). The list must not be
    // empty.
    static QStringList commonFragmentsForObjects(const std::vector<const StyleAccess*>& objects);
    static bool _fragmentIsCommonToObjects(const QString& fragment, const std::vector<const StyleAccess*>& objects);

    // --- The styles

    std::shared_ptr<Dodud> dodud() const { return _dodud.lock(); }
    void setDodud(const std::shared_ptr<Dodud>& dodud) { _dodud = dodud; }
    const StyleMap& styles() const { return _styles; }
    // The type's list; null when the type has none.
    const StyleList* stylesForType(const QString& type) const;
    std::shared_ptr<StyleDef> styleWithName(const QString& name, const QString& type) const;
    // The first type (in the map's order) whose list holds this very style; null when none does.
    QString typeOfStyle(const StyleDef& style) const;
    bool hasStyle(const StyleDef& style) const;
    bool _hasStyleNamed(const QString& name) const;
    // "UserStyle0000" ... "UserStyle9999": the first no style bears; null when all are.
    QString _generateStyleName() const;
    // An empty style with a generated name, not added; null when no name is free.
    std::shared_ptr<StyleDef> newUserDefinedStyle() const;

    // Appends the style to the type's list (made when absent).
    void addStyle(const std::shared_ptr<StyleDef>& style, const QString& type);
    // Removes the style from the type's list; nothing when it is not there.
    void removeStyle(const std::shared_ptr<StyleDef>& style, const QString& type);
    // The two mutations: the comic records the undo, "styles" is announced, the
    // notification is posted (added after, removed before) and the style's observation
    // starts or stops. An index beyond the list is a programming error (std::out_of_range).
    void insertObjectInStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index);
    void removeObjectFromStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index);

    // Whether a style holds an equal picture reference as its fill or texture picture.
    bool isUsingImage(const ImageHandle& handle) const;
    void reconnectImagesFromDodud(Dodud& dodud);

    // Ends every observation of the styles (and any notification registration); once.
    void clean();
    bool isClean() const { return _clean; }

    // Records the old value of a changed style key with the comic's undo manager.
    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    QString description() const override;

private:
    void _ensureRequiredFragmentsAndKeysArePresentForStyles();
    void startObservingStyle(StyleDef& style);
    void stopObservingStyle(StyleDef& style);

    bool _clean = false;
    StyleMap _styles;
    std::weak_ptr<Dodud> _dodud;
};

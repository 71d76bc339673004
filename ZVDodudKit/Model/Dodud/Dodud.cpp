#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <Platform/Core/Bundle.h>

#include <algorithm>
#include <stdexcept>

using platform::Value;

Dodud::Dodud() = default;

Dodud::~Dodud() = default;

const platform::ClassInfo& Dodud::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Dodud, platform::Object>("Dodud").build();
    return info;
}

std::shared_ptr<Dodud> Dodud::newDodud()
{
    auto comic = std::make_shared<Dodud>();
    comic->_stylesheet = Stylesheet::defaultStylesheetForTypes(newDocumentStyleTypes());
    comic->_stylesheet->setDodud(comic);
    return comic;
}

QStringList Dodud::newDocumentStyleTypes()
{
    // The page and panel classes' own style types; there is no stamp style until a
    // document is read back (its stylesheet then adds every missing type).
    return {QStringLiteral("Caption"),   ZVDodudModel::styleTypeOfClass<Panel>(), QStringLiteral("Image"),
            QStringLiteral("Balloon"),   ZVDodudModel::styleTypeOfClass<Page>(),  QStringLiteral("Lettering"),
            QStringLiteral("Shape")};
}

// --- Styles

void Dodud::setStylesheet(std::shared_ptr<Stylesheet> stylesheet)
{
    _stylesheet = std::move(stylesheet);
}

void Dodud::replaceStylesheet(std::shared_ptr<Stylesheet> stylesheet)
{
    if (_stylesheet) {
        _stylesheet->clean();
        _stylesheet->setDodud(nullptr);
    }
    _stylesheet = std::move(stylesheet);
    if (_stylesheet)
        _stylesheet->setDodud(selfDodud());
}

bool Dodud::importStylesFromDodud(const Dodud& other, platform::Error* error)
{
    if (!_stylesheet)
        return true;
    for (const QString& type : _stylesheet->styles().keys())
        if (!importStylesOfType(type, other, error))
            return false;
    return true;
}

bool Dodud::importStylesOfType(const QString& type, const Dodud& other, platform::Error* error)
{
    const Stylesheet::StyleList* theirs = other.stylesheet() ? other.stylesheet()->stylesForType(type) : nullptr;
    if (!theirs)
        return true;
    for (const std::shared_ptr<StyleDef>& style : Stylesheet::StyleList(*theirs)) {
        const Stylesheet::StyleList* ours = _stylesheet->stylesForType(type);
        const bool known = ours && std::any_of(ours->begin(), ours->end(),
                                               [&](const auto& mine) { return mine->isEqualToStyleDef(*style); });
        if (!known && !importStyle(style, type, other, error))
            return false;
    }
    return true;
}

bool Dodud::importStyle(const std::shared_ptr<StyleDef>& style, const QString& type, const Dodud&, platform::Error* error)
{
    // The copy takes the new picture references; the other comic's style stays as it is.
    std::shared_ptr<StyleDef> copy = platform::copyOf(*style);
    for (const QString* key : {&StyleFillImageID, &StyleTextureImageID}) {
        const std::shared_ptr<ImageHandle> picture = style->valueForKey(*key).objectAs<ImageHandle>();
        if (!picture)
            continue;
        std::shared_ptr<ImageHandle> tracked;
        if (_imageManager)
            tracked = _imageManager->trackImageAtLocation(picture->path(), error);
        else if (error)
            *error = ZVFileIOError::fileIOError(ZVFileIOErrorCopyFile, picture->path());
        if (!tracked)
            return false;
        copy->setValueForKey(Value(tracked), *key);
    }

    // A name another style of the type bears is not taken twice.
    QString name = copy->name();
    if (name == StyleNameDefault && _stylesheet->styleWithName(name, type))
        name = platform::Bundle::mainBundle().localizedString(QStringLiteral("New Style"));
    while (const std::shared_ptr<StyleDef> existing = _stylesheet->styleWithName(name, type)) {
        copy->setName(name);
        if (existing->isEqualToStyleDef(*copy))
            return true;
        name = ZVAdditions::nextString(name);
    }
    copy->setName(name);
    _stylesheet->addStyle(copy, type);
    return true;
}

void Dodud::deleteStyle(const std::shared_ptr<StyleDef>& style, const QString& type)
{
    if (!style || !_stylesheet)
        return;
    if (style->name() == StyleNameDefault) {
        ZV_DEBUG(QStringLiteral("attempted to delete the default style!"));
        return;
    }
    const std::shared_ptr<StyleDef> fallback = _stylesheet->styleWithName(StyleNameDefault, type);
    if (type == ZVDodudModel::styleTypeOfClass<Page>()) {
        for (const auto& page : std::vector<std::shared_ptr<Page>>(_pages))
            if (page->styleDef() == style)
                page->applyNewStyle(fallback);
    } else {
        for (const auto& element : std::vector<std::shared_ptr<Element>>(_elements))
            if (element->styleDef() == style && element->styleType() == type)
                element->applyNewStyle(fallback);
    }
    _stylesheet->removeStyle(style, type);
}

// --- Pages and the element index

void Dodud::insertObjectInPagesAtIndex(std::shared_ptr<Page> page, std::size_t index)
{
    if (index > _pages.size())
        throw std::out_of_range("page index beyond the list");
    registerUndoOfPageAddedAtIndex(page, index);
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"pages",
                       [&] { _pages.insert(_pages.begin() + std::ptrdiff_t(index), std::move(page)); });
}

void Dodud::removeObjectFromPagesAtIndex(std::size_t index)
{
    registerUndoOfPageRemovedAtIndex(_pages.at(index), index);
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"pages",
                       [&] { _pages.erase(_pages.begin() + std::ptrdiff_t(index)); });
}

void Dodud::insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index)
{
    if (index > _elements.size())
        throw std::out_of_range("element index beyond the list");
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"elements",
                       [&] { _elements.insert(_elements.begin() + std::ptrdiff_t(index), element); });
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [index](Dodud& d) { d.removeObjectFromElementsAtIndex(index); });
    updateUndoStatus();
}

void Dodud::removeObjectFromElementsAtIndex(std::size_t index)
{
    const std::shared_ptr<Element> element = _elements.at(index);
    if (!_shouldNotRegisterUndo()) {
        if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
            manager->registerUndo(selfDodud(), [element, index](Dodud& d) { d.insertObjectInElementsAtIndex(element, index); });
        updateUndoStatus();
    }
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"elements",
                       [&] { _elements.erase(_elements.begin() + std::ptrdiff_t(index)); });
}

void Dodud::setImageManager(std::shared_ptr<ImageManager> manager)
{
    _imageManager = std::move(manager);
}

void Dodud::setUndoManager(const std::shared_ptr<ZVCoalescingUndoManager>& undoManager)
{
    _undoManager = undoManager;
}

void Dodud::beginUndoTracking()
{
    _undoTrackingIsActive = true;
}

void Dodud::endUndoTracking()
{
    _undoTrackingIsActive = false;
}

bool Dodud::_shouldNotRegisterUndo() const
{
    if (!_undoTrackingIsActive)
        return true;
    const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager();
    return manager && manager->isUndoing() && !redoSupported();
}

void Dodud::elementWillAddSubelement(const std::shared_ptr<Element>&, const std::shared_ptr<Element>&, std::size_t) {}

void Dodud::elementDidAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                    std::size_t index)
{
    registerUndoOfElementAddedTo(element, owner, index);
}

void Dodud::elementWillRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                        std::size_t index)
{
    registerUndoOfElementRemovedFrom(element, owner, index);
}

void Dodud::elementDidRemoveSubelement(const std::shared_ptr<Element>&, const std::shared_ptr<Element>&, std::size_t) {}

void Dodud::registerUndoOfElementAddedTo(const std::shared_ptr<Element>&, const std::shared_ptr<Element>& owner,
                                         std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(owner, [index](Element& o) { o.removeObjectFromElementsAtIndex(index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfElementRemovedFrom(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner,
                                             std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(owner, [element, index](Element& o) { o.insertObjectInElementsAtIndex(element, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfPageAddedAtIndex(const std::shared_ptr<Page>&, std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [index](Dodud& d) { d.removeObjectFromPagesAtIndex(index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfPageRemovedAtIndex(const std::shared_ptr<Page>& page, std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [page, index](Dodud& d) { d.insertObjectInPagesAtIndex(page, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfStyleAddedToStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index,
                                             const std::shared_ptr<Stylesheet>& stylesheet)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(stylesheet, [style, type, index](Stylesheet& s) { s.removeObjectFromStyles(style, type, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfStyleRemovedFromStyles(const std::shared_ptr<StyleDef>& style, const QString& type,
                                                 std::size_t index, const std::shared_ptr<Stylesheet>& stylesheet)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(stylesheet, [style, type, index](Stylesheet& s) { s.insertObjectInStyles(style, type, index); });
    updateUndoStatus();
}

#include "Dodud.h"

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

Dodud::Dodud() = default;

Dodud::~Dodud() = default;

const platform::ClassInfo& Dodud::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Dodud, platform::Object>("Dodud").build();
    return info;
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

#pragma once

// The root of a document's model. So far this holds what elements and styles need of
// their comic: the picture store, the document's undo manager with the undo-tracking
// mark and the dirty flag, and the hooks through which every element tells its comic of
// changes to its sub-elements, which record those changes for undo. Pages, the element
// index, coding and the rest of the document come with the comic itself.

#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <cstddef>
#include <memory>

class Element;
class ImageManager;
class ZVCoalescingUndoManager;

class Dodud : public platform::Object, public ZVKeyPathUndoer {
public:
    Dodud();
    ~Dodud() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The picture store that resolves the comic's picture references.
    const std::shared_ptr<ImageManager>& imageManager() const { return _imageManager; }
    void setImageManager(std::shared_ptr<ImageManager> manager);

    // The document's undo manager (not owned: the document holds it).
    std::shared_ptr<ZVCoalescingUndoManager> undoManager() const { return _undoManager.lock(); }
    void setUndoManager(const std::shared_ptr<ZVCoalescingUndoManager>& undoManager);
    // While undo tracking is active every recorded change marks the comic dirty; while
    // it is not, nothing is recorded.
    bool undoTrackingIsActive() const { return _undoTrackingIsActive; }
    void beginUndoTracking();
    void endUndoTracking();
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    // Changes made while undoing are recorded too (that is what makes redo work).
    bool redoSupported() const { return true; }

    // Called by every element around changes of its sub-element list: after an addition
    // the comic records its undo (removing the element at that index again), before a
    // removal the undo of the removal (inserting it back).
    void elementWillAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element, std::size_t index);
    void elementDidAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element, std::size_t index);
    void elementWillRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                     std::size_t index);
    void elementDidRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                    std::size_t index);

    void registerUndoOfElementAddedTo(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner,
                                      std::size_t index);
    void registerUndoOfElementRemovedFrom(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner,
                                          std::size_t index);

protected:
    // Nothing is recorded while tracking is off (or while undoing, were redo not supported).
    bool _shouldNotRegisterUndo() const;
    // Marks the comic dirty after a registration.
    void updateUndoStatus() { setDirty(true); }

private:
    bool _dirty = false;
    std::shared_ptr<ImageManager> _imageManager;
    std::weak_ptr<ZVCoalescingUndoManager> _undoManager;
    bool _undoTrackingIsActive = false;
};

#pragma once

// The root of a document's model. So far this holds what elements and styles need of
// their comic: the stylesheet and the style operations of the comic (import from
// another comic, deleting a style), the picture store, the page list and the element
// index with their mutations, the document's undo manager with the undo-tracking mark
// and the dirty flag, and the hooks through which every element tells its comic of
// changes to its sub-elements. Every structural change records its undo here. Adding
// pages and elements with their links, coding and the rest of the document come with
// the comic itself.

#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Object.h>

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class Element;
class ImageManager;
class Page;
class StyleDef;
class Stylesheet;
class ZVCoalescingUndoManager;

class Dodud : public platform::Object, public ZVKeyPathUndoer {
public:
    Dodud();   // bare: no stylesheet yet (the state a document is decoded into)
    ~Dodud() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // A new comic: its stylesheet holds the default styles of the style types of a new
    // document (Caption, Panel, Image, Balloon, Page, Lettering, Shape) and is linked to it.
    static std::shared_ptr<Dodud> newDodud();
    // The style types a new comic's stylesheet starts with.
    static QStringList newDocumentStyleTypes();

    // --- Styles

    const std::shared_ptr<Stylesheet>& stylesheet() const { return _stylesheet; }
    // Takes the stylesheet as it is (the old one is neither cleaned nor unlinked).
    void setStylesheet(std::shared_ptr<Stylesheet> stylesheet);
    // Cleans and unlinks the current stylesheet, takes the new one and links it.
    void replaceStylesheet(std::shared_ptr<Stylesheet> stylesheet);
    // Imports the styles of every style type this comic's stylesheet has from the other
    // comic; stops at the first failure.
    bool importStylesFromDodud(const Dodud& other, platform::Error* error = nullptr);
    // Every style of the type that no style of this comic equals: its pictures are taken
    // into this comic's picture store, and a copy is added. A copy whose name another
    // style of the type bears is renamed ("default" becomes the localised "New Style",
    // then " 2", " 3"...); an equal style met on the way is used instead. The other comic
    // is not changed.
    bool importStylesOfType(const QString& type, const Dodud& other, platform::Error* error = nullptr);
    bool importStyle(const std::shared_ptr<StyleDef>& style, const QString& type, const Dodud& other,
                     platform::Error* error = nullptr);
    // Moves every user of the style (pages for the page type, the element index for the
    // others) to the type's default style, then removes it. The default style stays.
    void deleteStyle(const std::shared_ptr<StyleDef>& style, const QString& type);

    // --- Pages and the element index

    const std::vector<std::shared_ptr<Page>>& pages() const { return _pages; }
    // Every element on the pages, depth first.
    const std::vector<std::shared_ptr<Element>>& elements() const { return _elements; }
    // The mutations, announced as insertions and removals of "pages" and "elements",
    // each recording its undo. An index beyond the list is a programming error.
    void insertObjectInPagesAtIndex(std::shared_ptr<Page> page, std::size_t index);
    void removeObjectFromPagesAtIndex(std::size_t index);
    void insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index);
    void removeObjectFromElementsAtIndex(std::size_t index);

    // Whether pictures are copied into the document when they are imported (pictures
    // from temporary places always are).
    bool importImages() const { return _importImages; }
    void setImportImages(bool importImages) { _importImages = importImages; }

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
    void registerUndoOfPageAddedAtIndex(const std::shared_ptr<Page>& page, std::size_t index);
    void registerUndoOfPageRemovedAtIndex(const std::shared_ptr<Page>& page, std::size_t index);
    void registerUndoOfStyleAddedToStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index,
                                          const std::shared_ptr<Stylesheet>& stylesheet);
    void registerUndoOfStyleRemovedFromStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index,
                                              const std::shared_ptr<Stylesheet>& stylesheet);

protected:
    // Nothing is recorded while tracking is off (or while undoing, were redo not supported).
    bool _shouldNotRegisterUndo() const;
    // Marks the comic dirty after a registration.
    void updateUndoStatus() { setDirty(true); }

private:
    std::shared_ptr<Dodud> selfDodud() { return std::static_pointer_cast<Dodud>(shared_from_this()); }

    bool _dirty = false;
    std::vector<std::shared_ptr<Element>> _elements;
    std::shared_ptr<ImageManager> _imageManager;
    bool _importImages = true;
    std::vector<std::shared_ptr<Page>> _pages;
    std::shared_ptr<Stylesheet> _stylesheet;
    std::weak_ptr<ZVCoalescingUndoManager> _undoManager;
    bool _undoTrackingIsActive = false;
};

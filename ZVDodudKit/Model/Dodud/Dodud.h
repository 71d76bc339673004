#pragma once

// The root of a document's model: the pages in reading order, the template pages, the
// master page drawn behind every page, the stylesheet, the picture store, the page
// format with its margins, the view settings, the revision history and the model
// version of the data as it was read.
//
// The comic keeps a flat index of every element on its pages and on its master page,
// and it is the only way editing code adds and removes pages and elements: its
// operations keep the index, the owner links, undo and the element trees consistent.
// The index answers membership and removal in constant time, so long comics stay fast.
//
// Undo is recorded by observation. While undo tracking is on (HVSmartUndoMonitor turns
// it on for an open document) the comic observes its own undoable properties and a
// fixed set of keys of every page, of the master page and of every element below them,
// and hands each old value to the document's ZVCoalescingUndoManager, which keeps the
// first old value per object and key path in an undo group. Structural changes (pages,
// sub-elements, index entries, styles) are recorded as their inverse operations. Undo
// replays through the same key paths, and what it changes is recorded again: that is
// the redo. Main thread only.

#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <ZVDodudKit/Model/Dodud/detail/ElementIndex.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Element;
class ImageHandle;
class ImageManager;
class Page;
class PageFormat;
class Panel;
class StyleDef;
class Stylesheet;
class ViewSettings;
class ZVCoalescingUndoManager;

// The context of every observation the undo tracking makes.
extern const char DodudUndoTrackingContext[];

class Dodud : public platform::Object, public ZVKeyPathUndoer {
public:
    using ElementList = std::vector<std::shared_ptr<Element>>;
    using PageList = std::vector<std::shared_ptr<Page>>;
    using PageMaker = std::shared_ptr<Page> (*)(platform::Size, std::shared_ptr<StyleDef>);
    using PanelMaker = std::shared_ptr<Panel> (*)(platform::Size, std::shared_ptr<StyleDef>);

    // The state a document is decoded into: the new comic's settings (filter resolution
    // 150, pictures imported, a copy of the "US Letter" format, default view settings,
    // model version 300, opened now) without stylesheet, picture store or pages.
    Dodud();
    ~Dodud() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // init: a new comic. Its stylesheet holds the default styles of the style types of a
    // new document (Caption, the panel class, Image, Balloon, the page class, Lettering,
    // Shape) and is linked to it; it has a picture store of its own.
    static std::shared_ptr<Dodud> newDodud();
    // initWithPageFormat: a new comic on a copy of the format, with a master page and a
    // template page of the format's size and no style.
    static std::shared_ptr<Dodud> newDodudWithPageFormat(const PageFormat& format);
    // The style types a new comic's stylesheet starts with.
    static QStringList newDocumentStyleTypes();

    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // The picture store and then every page are told that the document closes.
    void close();
    QString description() const override;

    // --- Class-wide settings

    // The classes new pages and panels are made of (Page and Panel unless replaced).
    static const platform::ClassInfo& pageClass();
    static const platform::ClassInfo& panelClass();
    static void setPageClass(const platform::ClassInfo& cls, PageMaker make);
    static void setPanelClass(const platform::ClassInfo& cls, PanelMaker make);
    template <class T>
    static void setPageClass()
    {
        setPageClass(T::staticClassInfo(), [](platform::Size size, std::shared_ptr<StyleDef> style) -> std::shared_ptr<Page> {
            return std::make_shared<T>(size, std::move(style));
        });
    }
    template <class T>
    static void setPanelClass()
    {
        setPanelClass(T::staticClassInfo(), [](platform::Size size, std::shared_ptr<StyleDef> style) -> std::shared_ptr<Panel> {
            return std::make_shared<T>(size, std::move(style));
        });
    }
    // A new element of the page (panel) class.
    static std::shared_ptr<Page> makePage(platform::Size size, std::shared_ptr<StyleDef> style);
    static std::shared_ptr<Panel> makePanel(platform::Size size, std::shared_ptr<StyleDef> style);
    // "masterPage", "pageFormat", "facingPages".
    static const QStringList& undoableProperties();
    // The key under which the comic writes its pages.
    static constexpr char16_t PagesCodingKey[] = u"pages";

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
    // Merges the styles of incoming elements (a pasted or imported page, say) into the
    // stylesheet: an element whose style the stylesheet has by name keeps that one when
    // they are equal; a different style of a taken name is renamed ("default" to the
    // localised "New Style", then " 2", ...) and added, unless an equal style bears the
    // new name. Main elements only, each with its sub-elements.
    void updateStylesForElements(const ElementList& elements);
    // Whether any page or any element of the index has a style override.
    bool hasStyleOverrides() const;
    // Every element of the index, every page and the master page write their overrides
    // into their styles.
    void updateAllStyles();

    // --- Pages

    const PageList& pages() const { return _pages; }
    const PageList& templatePages() const { return _templatePages; }
    const std::shared_ptr<Page>& masterPage() const { return _masterPage; }
    void setMasterPage(std::shared_ptr<Page> page);
    // The page list's mutations, announced as insertions and removals of "pages" and
    // recording their undo. An index beyond the list is a programming error.
    void insertObjectInPagesAtIndex(std::shared_ptr<Page> page, std::size_t index);
    void removeObjectFromPagesAtIndex(std::size_t index);
    // Inserts the page, adds its elements to the index, links it to this comic and its
    // pictures to this comic's store, merges its styles and refreshes its tokens. Its
    // undo tracking is the caller's (startUndoTrackingElement).
    void addPage(std::shared_ptr<Page> page, std::size_t index);
    void addPage(std::shared_ptr<Page> page) { addPage(std::move(page), _pages.size()); }
    // Takes the page's elements out of the index, unlinks it and removes it.
    void deletePage(const std::shared_ptr<Page>& page);
    void movePageFrom(std::size_t from, std::size_t to);
    // A page of the page class with the page format's size, the default page style and
    // this comic as its comic; not added.
    std::shared_ptr<Page> newPage();
    // When there is no template page, a page of the format's size and no style becomes one.
    void addDefaultTemplatePage();
    // 1 for a page that is not in the list; else counted from the nearest page at or
    // before it that restarts the numbering, or from 1.
    std::int32_t pageNumberForPage(const Page& page) const;
    // Tells the page and the pages after it, up to the next one that restarts the
    // numbering, that their numbers changed.
    void pageNumberingChangedFromPage(const Page& page);

    // --- The element index

    // Every element on the master page and the pages, depth first (elements added later
    // are appended).
    const ElementList& elements() const { return _elements.list(); }
    std::size_t countOfElements() const { return _elements.size(); }
    // The notifications of "elements" carry only the elements inserted or removed,
    // without building the whole index for each one.
    platform::Value valuesForKeyAtIndexes(QStringView key, const platform::IndexList& indexes) const override;
    // Whether the index holds this very element; where it stands (Page::NotFound-like
    // ElementIndex::npos when it does not).
    bool containsElement(const Element& element) const { return _elements.contains(&element); }
    std::size_t indexOfElement(const Element& element) const { return _elements.indexOf(&element); }
    // Index only: links the element to this comic and appends (inserts) it.
    void addElement(std::shared_ptr<Element> element);
    void addElement(std::shared_ptr<Element> element, std::size_t index);
    // Index only: removes the element and unlinks it; an element that is not in the
    // index is logged (ERROR) and nothing changes.
    void deleteElement(const std::shared_ptr<Element>& element);
    // The index's mutations, announced as insertions and removals of "elements", each
    // recording its undo. An index beyond the list is a programming error.
    void insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index);
    void removeObjectFromElementsAtIndex(std::size_t index);

    // Adds the element (and everything below it) to the owner at the index: tracked for
    // undo, page links set, entered in the index, inserted, the owner's geometry updated.
    void addElement(std::shared_ptr<Element> element, const std::shared_ptr<Element>& owner, std::size_t index);
    void addElementToElement(std::shared_ptr<Element> element, const std::shared_ptr<Element>& owner);
    // Takes the element (with everything below it, for a main element) out of the index
    // and out of its owner. Its undo tracking stays on.
    void removeElement(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner);
    // Removes a selection: a balloon's primary bubble or only tail stands for the
    // balloon; a panel takes the pictures it clips along and every other element that
    // referred to it loses that link.
    void removeElementsFromOwners(const ElementList& elements);

    // Called by every element around changes of its sub-element list: after an addition
    // the comic records its undo (removing the element at that index again), before a
    // removal the undo of the removal (inserting it back).
    void elementWillAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element, std::size_t index);
    void elementDidAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element, std::size_t index);
    void elementWillRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                     std::size_t index);
    void elementDidRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                    std::size_t index);

    // --- Page format and settings

    const std::shared_ptr<PageFormat>& pageFormat() const { return _pageFormat; }
    // Takes the format itself (not a copy); the margins are announced around it.
    void setPageFormat(std::shared_ptr<PageFormat> format);
    // The format's margins in points. The setters install a changed copy of the format.
    float leftMargin() const;
    float rightMargin() const;
    float topMargin() const;
    float bottomMargin() const;
    void setLeftMargin(float margin);
    void setRightMargin(float margin);
    void setTopMargin(float margin);
    void setBottomMargin(float margin);
    // Margin offset, usable size and page rect from the format, the pages (not the
    // template pages) resized and centred on it, DodudChangedNotification posted.
    void pageFormatChanged();
    void syncPageSizes();
    void dodudChanged();
    platform::Rect pageRect() const { return _pageRect; }
    platform::Point marginOffset() const { return _marginOffset; }
    platform::Size usableSize() const { return _usableSize; }

    bool facingPages() const { return _facingPages; }
    void setFacingPages(bool facingPages);
    // Dots per inch at which picture filters work; stored as a whole number.
    float filterDPI() const { return float(_filterDPI); }
    void setFilterDPI(float dpi) { _filterDPI = std::int32_t(dpi); }
    // Points to filter pixels: each side times dpi / 72, rounded half away from zero.
    platform::Size convertSizeUsingFilterDPI(platform::Size size) const;
    const std::shared_ptr<ViewSettings>& viewSettings() const { return _viewSettings; }
    const platform::ValueList& revisionHistory() const { return _revisionHistory; }
    void resetRevisionHistory() { _revisionHistory.clear(); }
    // The version-1 reader gives its comic the history of the old format.
    void setRevisionHistory(platform::ValueList history) { _revisionHistory = std::move(history); }
    std::uint64_t modelVersion() const { return _modelVersion; }
    // The version-1 reader hands its comic over at version 0 before it upgrades it.
    void setModelVersion(std::uint64_t version) { _modelVersion = version; }
    // Makes the next encoding write a template; the encoding resets it.
    void setSavingAsTemplate(bool template_) { _savingAsTemplate = template_; }
    bool savingAsTemplate() const { return false; }
    bool importImages() const { return _importImages; }
    void setImportImages(bool importImages) { _importImages = importImages; }
    bool isOpening() const { return _isOpening; }
    void setIsOpening(bool opening) { _isOpening = opening; }
    const QDateTime& openingDate() const { return _openingDate; }
    void setOpeningDate(const QDateTime& date) { _openingDate = date; }

    // --- Pictures

    // The picture store that resolves the comic's picture references.
    virtual std::shared_ptr<ImageManager> imageManager() const { return _imageManager; }
    void setImageManager(std::shared_ptr<ImageManager> manager);
    // A page, else a template page, else the stylesheet, else the master page uses it.
    bool isUsingImage(const ImageHandle& handle) const;
    // Every picture reference rebound to this comic's store.
    void reconnectImages();
    // Every page and the master page drop their cached drawing.
    void recache();
    // Replaces texts by lookup: every element of the index and then every top-level
    // element of every template page, each with its tree below it.
    void applyLocalizations(const QHash<QString, QString>& table);

    // --- Model upgrading (DodudModelUpgrading.cpp)

    // Brings a comic read at an older model version to the current one (300) by the
    // fixed steps of its version; decoding runs it before the comic is tracked for undo,
    // so nothing is recorded. The version itself stays as it was read. Below 100 the
    // panels' contents move onto their pages and the positions are shifted by the
    // margins; below 300 balloon strokes are halved and, below 50, the first version's
    // stroke outlines converted. A comic above 300 is left alone.
    void _upgradeModel();
    void _upgradeModelTo100();
    // Every panel's sub-elements onto its page, right above the panel in their order,
    // each clipped by the panel; then the same on the template pages, silently.
    void _upgradePanelImageLayeringTo100();
    void _upgradeTemplatePagePanelImagesTo100(const ElementList& elements);
    // The elements were placed from the page margins: each one that nothing else carries
    // moves by the margin offset.
    void _upgradeGeometryTo100();
    void _upgradeElementsGeometryTo100(const ElementList& elements);
    void _upgradeModelTo300();
    void _upgradeBalloonStrokeWidthsTo300();
    void _upgradeTF1StrokeOutlinesTo300();

    // --- Packages (DodudFileIO.cpp)

    // A package holds the comic in an XML index ("index.xml.gz", or one of the older
    // names) and its descriptive values in "Info.plist".

    // The path with ".gz" appended when that is a usable index file, else the path when
    // it is, else null. Usable: a file (not a folder) of more than 1024 bytes whose size
    // could be read; one that exists but is not usable is logged as truncated.
    static QString _validIndexXMLForBasePath(const QString& path);
    // The package's index file: "index.xml", its backups ("index.xml~" and the writer's
    // "index.xml.gz~"), then the localised templates' "index-trad.xml" and
    // "index-iso.xml" in the order the preferred paper gives; null when none is usable.
    static QString indexXMLForPath(const QString& packagePath);
    // No usable index: a template that holds only a script.
    static bool isScriptOnlyAtPath(const QString& packagePath);
    static QString infoPListPathForPath(const QString& packagePath);
    // "Info.plist" of the package; an older "info.plist" is renamed to it first (when
    // the rename fails, the old file is answered). Null when there is neither.
    static QString infoPListFileForPath(const QString& packagePath);
    // The information list; none when there is no file or it holds no dictionary
    // (`error` says which).
    static std::optional<platform::ValueMap> infoPListForPath(const QString& packagePath, platform::Error* error = nullptr);
    // Reads the comic of the package (decoded and upgraded). The reader's warnings, each
    // distinct one once, are appended to `warnings`. Null when the package has no usable
    // index or the index cannot be read or decoded; `error` then says why. A comic is
    // only ever answered whole: damaged parts inside it are left out with a warning.
    static std::shared_ptr<Dodud> dodudWithContentsOfFile(const QString& packagePath, QList<platform::ValueMap>* warnings,
                                                          platform::Error* error = nullptr);
    static std::shared_ptr<Dodud> dodudWithContentsOfFile(const QString& packagePath)
    {
        return dodudWithContentsOfFile(packagePath, nullptr);
    }

    // --- Undo

    // The document's undo manager (not owned: the document holds it).
    std::shared_ptr<ZVCoalescingUndoManager> undoManager() const { return _undoManager.lock(); }
    void setUndoManager(const std::shared_ptr<ZVCoalescingUndoManager>& undoManager);
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    // Changes made while undoing are recorded too (that is what makes redo work).
    bool redoSupported() const { return true; }

    // Observes the comic's undoable properties and the trees of every page and of the
    // master page, then marks tracking active; endUndoTracking the reverse.
    bool undoTrackingIsActive() const { return _undoTrackingIsActive; }
    // Grows whenever tracking starts or stops: what changed in between went unseen. (What
    // changes while it is on, the undo manager's changeEventCount counts.)
    std::uint64_t undoTrackingSessionCount() const { return _undoTrackingSessions; }
    void beginUndoTracking();
    void endUndoTracking();
    // While tracking is active: starts (stops) tracking the element and its tree.
    void startUndoTrackingElement(const std::shared_ptr<Element>& element);
    void stopUndoTrackingElement(const std::shared_ptr<Element>& element);
    // Whether the tracking observes this very element.
    bool isTrackingElement(const Element& element) const;
    // The keys tracked on an element of the class: the listed keys of every fragment the
    // class requires, then its undoable properties.
    static const QStringList& trackedKeysOfClass(const platform::ClassInfo& cls);

    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // The registrations. Each records nothing while _shouldNotRegisterUndo answers yes,
    // and marks the comic dirty afterwards.
    void registerUndoKeyPath(const QString& keyPath, const std::shared_ptr<platform::Object>& object,
                             const platform::Value& oldValue);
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

    // Nothing is recorded while tracking is off (or while undoing, were redo not
    // supported). Others that record their own undo ask the same.
    bool _shouldNotRegisterUndo() const;
    // Marks the comic dirty after a registration.
    void updateUndoStatus() { setDirty(true); }

protected:
    std::shared_ptr<Dodud> selfDodud() { return std::static_pointer_cast<Dodud>(shared_from_this()); }
    // The parts of init and initWithPageFormat: that need the comic to be owned:
    // the stylesheet and the picture store; then the format, master and template page.
    void completeNewDodud();
    void initWithPageFormat(const PageFormat& format);

private:
    void _changeUndoTrackingOfObject(platform::Object& object, const QStringList& keys, bool start);
    void _changeUndoTrackingOfElement(const std::shared_ptr<Element>& element, bool start, bool recursive);
    // Index rebuilt from the master page and the pages, each element once. An element
    // found below itself (a group holding itself, or a group that encloses it) is cut
    // out of the list that holds it there, with a warning (recorded in the coder's
    // warnings when one is given); template pages are cut the same way, not indexed.
    void rebuildElementIndex(platform::Coder* coder = nullptr);
    void reattachComicLinks();
    void refreshTokensAtOpening();
    // The revision entry this save writes.
    static platform::Value newRevisionEntry();
    // The elements below the element, each sub-element's own below it first (the order
    // in which removal takes them out of the index).
    static void collectBelow(const Element& element, ElementList& into);

    bool _dirty = false;
    ZVDodudModel::ElementIndex _elements;
    std::int32_t _filterDPI = 150;
    std::shared_ptr<ImageManager> _imageManager;
    bool _importImages = true;
    bool _isOpening = false;
    QDateTime _openingDate;
    std::shared_ptr<PageFormat> _pageFormat;
    platform::Rect _pageRect;
    PageList _pages;
    platform::ValueList _revisionHistory;
    mutable bool _savingAsTemplate = false;
    std::shared_ptr<Stylesheet> _stylesheet;
    PageList _templatePages;
    std::shared_ptr<Page> _masterPage;
    std::weak_ptr<ZVCoalescingUndoManager> _undoManager;
    bool _undoTrackingIsActive = false;
    std::uint64_t _undoTrackingSessions = 0;
    bool _facingPages = false;
    platform::Point _marginOffset;
    platform::Size _usableSize;
    std::shared_ptr<ViewSettings> _viewSettings;
    std::uint64_t _modelVersion = 300;

    // What the tracking observes, by identity; the weak link tells a later object at the
    // same address from a tracked one that has died. Starting twice or stopping what is
    // not tracked does nothing, so the observations always balance.
    std::unordered_map<platform::ObjectIdentity, std::weak_ptr<platform::Object>> _tracked;
};

#pragma once

// What the editing framework's tests share: the comic with every element kind laid out
// as a strip of its first two pages, a tool delegate that answers from that strip, an
// editor interface that converts by the same page offsets, a handle set that records
// what it is sent, and a scope that fills (and empties) the affordance-class registry.
//
// The strip: page i's top-left corner lies at (i × (page width + gap), 0) in view
// coordinates; converting between a page and the view adds or subtracts that offset.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>
#include <ZVDodudKit/Subsystems/Tools/HVToolDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Dodud;
class Page;
class ZVCoalescingUndoManager;

namespace editingtest {

// The pages side by side, with a gap between them.
class PageStrip {
public:
    PageStrip(std::vector<std::shared_ptr<Page>> pages, platform::Size pageSize, double gap = 40);

    const std::vector<std::shared_ptr<Page>>& pages() const { return m_pages; }
    platform::Size pageSize() const { return m_pageSize; }
    double gap() const { return m_gap; }
    // The page's top-left corner in the view; (0, 0) for a page not in the strip.
    platform::Point offsetOfPage(const std::shared_ptr<Page>& page) const;
    // The page whose frame holds the view point, or null (the gap, outside the strip).
    std::shared_ptr<Page> pageAtPoint(platform::Point viewPoint) const;
    platform::Point toPage(platform::Point viewPoint, const std::shared_ptr<Page>& page) const;
    platform::Point fromPage(platform::Point pagePoint, const std::shared_ptr<Page>& page) const;
    platform::Rect toPage(platform::Rect viewRect, const std::shared_ptr<Page>& page) const;
    platform::Rect fromPage(platform::Rect pageRect, const std::shared_ptr<Page>& page) const;

private:
    std::vector<std::shared_ptr<Page>> m_pages;
    platform::Size m_pageSize;
    double m_gap;
};

// The comic with every element kind, its first two pages as a strip, and an undo
// manager that groups only when told (tests bracket each gesture).
struct EditingComic {
    EditingComic();

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<PageStrip> strip;
    std::shared_ptr<ZVCoalescingUndoManager> undo;

    std::shared_ptr<Page> page(int index) const { return strip->pages().at(std::size_t(index)); }
    // The first element of the class in the tree of the page (depth first, back to front).
    template <class T>
    std::shared_ptr<T> first(int pageIndex) const
    {
        return std::dynamic_pointer_cast<T>(firstOfClass(*page(pageIndex), T::staticClassInfo()));
    }
    static std::shared_ptr<Element> firstOfClass(const Element& root, const platform::ClassInfo& cls);
};

// A comic view stand-in: answers the tool and operator questions from a strip and its
// settings, the element editor questions from its settings, and records what it is told.
class TestToolDelegate : public platform::Object, public HVToolDelegate, public HVElementEditorDelegate {
public:
    explicit TestToolDelegate(std::shared_ptr<PageStrip> strip);

    // Settings.
    std::shared_ptr<PageStrip> strip;
    float scale = 1;
    bool respondingToUserInput = false;
    bool multipleSelection = false;
    std::shared_ptr<Page> editingPage;
    std::shared_ptr<Page> pageForEditor;
    Element::ElementList selection;
    // Affordance classes refused by operatorShouldProvideAffordanceOfClass.
    QSet<const platform::ClassInfo*> refusedClasses;

    // Records.
    std::vector<platform::Rect> redisplayRects;
    Element::ElementList createdElements;
    std::vector<const platform::ClassInfo*> askedClasses;

    // HVOperatorDelegate
    bool operatorShouldProvideAffordanceOfClass(HVOperator&, const platform::ClassInfo* cls) override;
    bool operatorShouldProvideDecorationOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideExtendedAction(HVOperator&, const QString&) override { return true; }
    void beginUndoGroupingForOperator(HVOperator&) override {}
    void endUndoGroupingForOperator(HVOperator&) override {}
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return nullptr; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return nullptr; }
    float scaleForOperator(HVOperator&) override { return scale; }
    bool isOperatorRespondingToUserInput(HVOperator&) override { return respondingToUserInput; }
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return nullptr; }

    // HVToolDelegate
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    platform::Rect pageRectForTool(HVTool&) override;
    std::shared_ptr<Page> toolPageUnderPoint(HVTool&, platform::Point point) override;
    std::shared_ptr<Page> editingPageForTool(HVTool&) override { return editingPage; }
    float drawingScaleForTool(HVTool&) override { return scale; }
    Element::ElementList selectedElementsForTool(HVTool&) override { return selection; }
    void toolDidCreateElement(HVTool&, const std::shared_ptr<Element>& element) override;
    void toolNeedsRedisplayInRect(HVTool&, platform::Rect rect) override { redisplayRects.push_back(rect); }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForTool(HVTool&) override { return nullptr; }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForTool(HVTool&) override { return nullptr; }

    // HVElementEditorDelegate
    std::shared_ptr<Page> pageForElementEditor(HVElementEditor&) override { return pageForEditor; }
    bool isMultipleSelectionForElementEditor(HVElementEditor&) override { return multipleSelection; }
};

// An editor interface that converts by the strip's offsets and records what it is told.
class TestEditorInterface : public HVElementEditorInterface {
public:
    TestEditorInterface() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Settings (a null strip converts nothing and finds no page).
    std::shared_ptr<PageStrip> strip;
    bool textEditing = false;
    bool alwaysReshapable = false;
    float nudgeStep = 1;

    // Records.
    std::vector<platform::Rect> redisplayRects;
    Element::ElementList presentedTextElements;
    int resets = 0;
    int endEditingCalls = 0;

    void needsDisplayInRect(platform::Rect rect) override { redisplayRects.push_back(rect); }
    void reset() override;
    void endEditing() override { ++endEditingCalls; }
    bool isTextEditing() const override { return textEditing; }
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    std::shared_ptr<Page> pageAtPoint(platform::Point point) const override;
    float nudgeFactor() const override { return nudgeStep; }
    bool reshapingAlwaysAvailable() const override { return alwaysReshapable; }
    void presentTextEditorForElement(const std::shared_ptr<TextElement>& element) override;
};

// The interface made, registered as the editor's referrer under "operator" and set.
// `configure` runs on the interface before it is set (the handles are built then).
std::shared_ptr<TestEditorInterface> installTestInterface(const std::shared_ptr<HVElementEditor>& editor,
                                                          const std::shared_ptr<PageStrip>& strip,
                                                          const std::function<void(TestEditorInterface&)>& configure = {});
// An editor from the factory for the element with the delegate and a test interface.
std::shared_ptr<HVElementEditor> makeEditor(const std::shared_ptr<Element>& element,
                                            const std::shared_ptr<TestToolDelegate>& delegate,
                                            const std::function<void(TestEditorInterface&)>& configure = {});

// A handle set that answers from its settings and counts what it is sent. Its extent is
// its handle rect (in the operator's coordinates, or the page's when not aligned); it
// draws that rect filled with its colour and logs its name.
class TestAffordance : public HVOperatorAffordance {
public:
    TestAffordance() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Settings.
    QString name;
    platform::Rect handleRect;
    bool aligned = true;
    bool valid = true;
    bool drawsDuringInteraction = false;
    bool acceptsNudge = false;
    platform::RGBAColor color{1, 0, 0, 1};
    std::shared_ptr<QStringList> drawLog;

    // Records.
    int willBeRemovedCalls = 0;
    // What an idempotent override does once (a palette hidden, a tracking rect removed).
    int removalActions = 0;
    std::vector<platform::Point> hitPoints;
    std::vector<platform::Point> dragPoints;
    std::vector<std::int64_t> nudges;

    void willBeRemoved() override;
    bool isValid() const override { return valid; }
    platform::Rect extent() const override { return handleRect; }
    bool drawsHandlesDuringInteraction() const override { return drawsDuringInteraction; }
    bool isAlignedWithEditingAngle() const override { return aligned; }
    bool hitTest(platform::Point point) override;
    void continueDrag(platform::Point point) override;
    bool nudgeSelection(std::int64_t direction) override;
    void draw() override;
};

// Installs TestAffordance in every slot of the registry while it lives (or leaves the
// registry empty with `fill` false), and empties it again at the end.
class AffordanceRegistryScope {
public:
    explicit AffordanceRegistryScope(bool fill = true);
    ~AffordanceRegistryScope();
    AffordanceRegistryScope(const AffordanceRegistryScope&) = delete;
    AffordanceRegistryScope& operator=(const AffordanceRegistryScope&) = delete;
};

// The editor's affordances as their tags' letters, in list order ("RSZR", "ROTN", ...;
// "-" for none), each followed by "(off)" when disabled.
QStringList affordanceTags(HVOperator& anOperator);

}  // namespace editingtest

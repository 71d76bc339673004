/*
 * Keeps a record of the pages and elements that leave a comic while its undo tracking is on.
 * beginMonitoring starts the tracking and registers for two keys; changes arrive in
 * observeValueForKeyPath, go to pagesChanged or elementsChanged and end in noteChange, which edits
 * the matching list. endMonitoring thins out the element list, stops tracking what is left in both
 * lists, and then ends the comic's own tracking. The active flag pairs the two calls, so a
 * repeated begin or end does nothing.
 */
#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <algorithm>

namespace {

// noteChange reads removed objects from the old value and inserted ones from the new value, so
// both have to be requested.
constexpr platform::KeyValueObservingOptions MonitorOptions =
    platform::KeyValueObservingOptionOld | platform::KeyValueObservingOptionNew;

// Removing A and B and then inserting A again leaves only B in the list. Values that are not a T
// are skipped, and change kinds other than removal and insertion leave the list alone.
template <class T>
void noteChange(std::vector<std::shared_ptr<T>>& deleted, const platform::KeyValueChange& change)
{
    if (change.kind == platform::KeyValueChangeKind::Removal) {
        for (const platform::Value& value : change.oldValue.toList())
            if (std::shared_ptr<T> object = value.objectAs<T>(); object && std::find(deleted.begin(), deleted.end(), object) == deleted.end())
                deleted.push_back(std::move(object));
    } else if (change.kind == platform::KeyValueChangeKind::Insertion) {
        for (const platform::Value& value : change.newValue.toList())
            if (std::shared_ptr<T> object = value.objectAs<T>())
                std::erase(deleted, object);
    }
}

}  // namespace

HVSmartUndoMonitor::HVSmartUndoMonitor(std::shared_ptr<Dodud> dodud) : _dodud(std::move(dodud)) {}

HVSmartUndoMonitor::~HVSmartUndoMonitor()
{
    if (_undoMonitoringIsActive)
        endMonitoring();
}

const platform::ClassInfo& HVSmartUndoMonitor::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVSmartUndoMonitor, platform::Object>("HVSmartUndoMonitor").build();
    return info;
}

void HVSmartUndoMonitor::beginMonitoring()
{
    // Without a comic the flag stays false, so endMonitoring and the destructor return before they
    // use _dodud.
    if (_undoMonitoringIsActive || !_dodud)
        return;
    _dodud->beginUndoTracking();
    _undoMonitoringIsActive = true;
    _dodud->addObserver(this, u"pages", MonitorOptions, nullptr);
    _dodud->addObserver(this, u"elements", MonitorOptions, nullptr);
}

void HVSmartUndoMonitor::endMonitoring()
{
    if (!_undoMonitoringIsActive)
        return;
    // Has to run before the loops, which stop tracking whatever is still listed.
    _eliminateRedundanciesInDeletedElements();
    // The observers are still registered here, so a change reported during the loop can edit the
    // member list; iterating over a copy keeps the iterators valid.
    for (const auto& element : std::vector<std::shared_ptr<Element>>(_deletedElements))
        _dodud->stopUndoTrackingElement(element);
    for (const auto& page : std::vector<std::shared_ptr<Page>>(_deletedPages))
        _dodud->stopUndoTrackingElement(page);
    _dodud->endUndoTracking();
    _deletedElements.clear();
    _deletedPages.clear();
    _dodud->removeObserver(this, u"pages", nullptr);
    _dodud->removeObserver(this, u"elements", nullptr);
    _undoMonitoringIsActive = false;
}

void HVSmartUndoMonitor::observeValueForKeyPath(QStringView keyPath, platform::Object* object,
                                                const platform::KeyValueChange& change, const void* context)
{
    // Accepts notices from this comic with the null context used at registration, and skips prior
    // ones, which come before the change is made. The rest goes to the base class.
    if (!context && object == _dodud.get() && !change.isPrior) {
        if (keyPath == u"pages")
            return pagesChanged(change);
        if (keyPath == u"elements")
            return elementsChanged(change);
    }
    platform::Object::observeValueForKeyPath(keyPath, object, change, context);
}

void HVSmartUndoMonitor::pagesChanged(const platform::KeyValueChange& change)
{
    noteChange(_deletedPages, change);
}

void HVSmartUndoMonitor::elementsChanged(const platform::KeyValueChange& change)
{
    noteChange(_deletedElements, change);
}

// An element is dropped if its deleted main element or deleted page still lists it. One that was
// taken out of its page before the page was deleted is no longer in the page's elements, so it
// stays and is handled by itself.
void HVSmartUndoMonitor::_eliminateRedundanciesInDeletedElements()
{
    const auto holds = [](const auto& list, const auto* object) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == object; });
    };
    for (const auto& element : std::vector<std::shared_ptr<Element>>(_deletedElements)) {
        const std::shared_ptr<Element> main = element->mainElement();
        const bool goesWithMain = main && main != element && holds(main->elements(), element.get())
                                  && holds(_deletedElements, main.get());
        const std::shared_ptr<Page> page = element->page();
        const bool goesWithPage = page && holds(_deletedPages, page.get()) && holds(page->elements(), element.get());
        if (goesWithMain || goesWithPage)
            std::erase(_deletedElements, element);
    }
}

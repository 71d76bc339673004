// Undo tracking of the comic: which keys are observed on what, and how an observed
// change becomes an undo registration.

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <QHash>

#include <mutex>

using platform::Value;

namespace {

// The old value is what an undo registration restores; the new one is passed on with it to the
// element's keyPathChangedFromValue.
constexpr platform::KeyValueObservingOptions TrackingOptions =
    platform::KeyValueObservingOptionOld | platform::KeyValueObservingOptionNew;

// The ruler guides are saved with the comic, and moving one is an edit the user undoes.
const QStringList& viewSettingsUndoableKeys()
{
    // observeValueForKeyPath compares against "horizontalGuides" and takes a list change under any
    // other key as vertical, so a key added here needs a case there.
    static const QStringList keys{QStringLiteral("horizontalGuides"), QStringLiteral("verticalGuides")};
    return keys;
}

// The inverse of one change of a guide list, through the same to-many accessors (so
// that undoing it is recorded as the redo).
void undoGuideChange(ViewSettings& settings, bool horizontal, platform::KeyValueChangeKind kind,
                     const platform::IndexList& indexes, const platform::ValueList& old)
{
    using Kind = platform::KeyValueChangeKind;
    if (kind == Kind::Insertion) {
        // Removes from the highest index down, which relies on ascending indexes. If x and y were
        // inserted into [a, b] at 1 and 3, giving [a, x, b, y], removing 3 and then 1 restores [a,
        // b]; removing 1 first would shift y to 2 and leave nothing at 3.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
            horizontal ? settings.removeObjectFromHorizontalGuidesAtIndex(*it) : settings.removeObjectFromVerticalGuidesAtIndex(*it);
        return;
    }
    // Goes up from the lowest index, as each one refers to the list before the removal: putting x
    // back into [a, b] at 1 gives [a, x, b], and only then is 3 a valid place for y. The loop ends
    // with the shorter of the two lists.
    for (std::size_t i = 0; i < indexes.size() && i < std::size_t(old.size()); ++i) {
        const Value& value = old.at(qsizetype(i));
        if (kind == Kind::Removal)
            horizontal ? settings.insertObjectInHorizontalGuidesAtIndex(value, indexes[i])
                       : settings.insertObjectInVerticalGuidesAtIndex(value, indexes[i]);
        else
            horizontal ? settings.replaceObjectInHorizontalGuidesAtIndex(indexes[i], value)
                       : settings.replaceObjectInVerticalGuidesAtIndex(indexes[i], value);
    }
}

}  // namespace

// Returns the style keys of the class's required fragments followed by its other undoable
// properties. The list is kept after the first request, so stopping removes the same keys that
// starting added.
const QStringList& Dodud::trackedKeysOfClass(const platform::ClassInfo& cls)
{
    // Built once per class: every element of a page asks for its class's list.
    static std::mutex lock;
    // Keyed by the address of the class info, so a class finds its entry again only through the
    // same ClassInfo object.
    static QHash<const platform::ClassInfo*, QStringList> byClass;
    std::lock_guard guard(lock);
    const auto it = byClass.constFind(&cls);
    if (it != byClass.cend())
        return *it;
    // Null for a class that is not registered; the lists of Element itself are used then.
    const ZVDodudModel::ElementClass* registered = ZVDodudModel::elementClassOf(cls);
    QStringList keys;
    const QStringList fragments = registered ? registered->requiredStyleFragments() : Element::requiredStyleFragments();
    // A fragment the stylesheet does not know adds no keys.
    for (const QString& fragment : fragments)
        if (const QStringList* listed = Stylesheet::keysInFragment(fragment))
            keys << *listed;
    // Element's properties also serve a registered class that supplies no function of its own.
    keys << (registered && registered->otherUndoableProperties ? registered->otherUndoableProperties()
                                                               : Element::otherUndoableProperties());
    return *byClass.insert(&cls, keys);
}

// Observes the comic, its view settings and the element trees of the pages and the master page.
// Calling it again while tracking is active does nothing, so calls do not nest: one
// endUndoTracking ends it.
void Dodud::beginUndoTracking()
{
    if (_undoTrackingIsActive)
        return;
    // Raised on both begin and end, so a count remembered earlier no longer matches after either.
    ++_undoTrackingSessions;
    _changeUndoTrackingOfObject(*this, undoableProperties(), true);
    if (_viewSettings)
        _changeUndoTrackingOfObject(*_viewSettings, viewSettingsUndoableKeys(), true);
    // Walks a copy of the list, so a change to _pages during the walk cannot invalidate the loop.
    for (const auto& page : PageList(_pages))
        _changeUndoTrackingOfElement(page, true, true);
    if (_masterPage)
        _changeUndoTrackingOfElement(_masterPage, true, true);
    _undoTrackingIsActive = true;
}

// Mirrors beginUndoTracking step by step. _viewSettings must still be the object that was observed
// there, since the observers are removed from whatever it points to now.
void Dodud::endUndoTracking()
{
    if (!_undoTrackingIsActive)
        return;
    ++_undoTrackingSessions;
    _changeUndoTrackingOfObject(*this, undoableProperties(), false);
    if (_viewSettings)
        _changeUndoTrackingOfObject(*_viewSettings, viewSettingsUndoableKeys(), false);
    for (const auto& page : PageList(_pages))
        _changeUndoTrackingOfElement(page, false, true);
    if (_masterPage)
        _changeUndoTrackingOfElement(_masterPage, false, true);
    _undoTrackingIsActive = false;
}

// For an element that joins the comic during tracking. While tracking is off it does nothing;
// beginUndoTracking later reaches the element through its page.
void Dodud::startUndoTrackingElement(const std::shared_ptr<Element>& element)
{
    if (_undoTrackingIsActive && element)
        _changeUndoTrackingOfElement(element, true, true);
}

void Dodud::stopUndoTrackingElement(const std::shared_ptr<Element>& element)
{
    if (_undoTrackingIsActive && element)
        _changeUndoTrackingOfElement(element, false, true);
}

// The entry is looked up by identity, which a new object can share with one that has died. The
// expired weak pointer tells the two apart.
bool Dodud::isTrackingElement(const Element& element) const
{
    const auto it = _tracked.find(element.identity());
    return it != _tracked.end() && !it->second.expired();
}

// The observer, key and context together identify an observation, so removal has to pass the same
// three as the start did.
void Dodud::_changeUndoTrackingOfObject(platform::Object& object, const QStringList& keys, bool start)
{
    for (const QString& key : keys) {
        if (start)
            object.addObserver(this, key, TrackingOptions, DodudUndoTrackingContext);
        else
            object.removeObserver(this, key, DodudUndoTrackingContext);
    }
}

void Dodud::_changeUndoTrackingOfElement(const std::shared_ptr<Element>& element, bool start, bool recursive)
{
    // Each element is observed once: a second observation would record every change
    // twice (transaction steps are never coalesced), and stopping must not go below zero.
    const auto it = _tracked.find(element->identity());
    const bool tracked = it != _tracked.end() && !it->second.expired();
    if (start && !tracked) {
        _changeUndoTrackingOfObject(*element, trackedKeysOfClass(element->classInfo()), true);
        // Assigning matters when an expired entry is left under this identity: a plain insert
        // would keep it, and the new element would go on counting as untracked.
        _tracked.insert_or_assign(element->identity(), std::weak_ptr<platform::Object>(element));
    } else if (!start && tracked) {
        _changeUndoTrackingOfObject(*element, trackedKeysOfClass(element->classInfo()), false);
        _tracked.erase(it);
    } else if (!start && it != _tracked.end()) {
        // Only the entry goes; the element now at this address was never observed, so there is no
        // observer to remove.
        _tracked.erase(it);   // an earlier object at this address
    }
    if (!recursive)
        return;
    // A group that was taken apart: its former members keep their tracking.
    if (!start && element->isKindOfClass(GroupElement::staticClassInfo()) && !containsElement(*element))
        return;
    // Sub-elements are visited even when the element's own state did not change, so starting a
    // tracked page again picks up members added since.
    for (const auto& sub : Element::ElementList(element->elements()))
        _changeUndoTrackingOfElement(sub, start, true);
}

// Guide list edits become an inverse operation on the view settings; any other change is
// registered as the old value of its key path.
void Dodud::observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                   const void* context)
{
    // Observations made under another context belong to the base class.
    if (context != DodudUndoTrackingContext || !object) {
        platform::Object::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // A prior notification comes before the change itself; handling it too would register the same
    // change twice.
    if (change.isPrior)
        return;
    const Value oldValue = change.oldValue.isNull() ? Value() : change.oldValue;
    const Value newValue = change.newValue.isNull() ? Value() : change.newValue;
    const QString key = keyPath.toString();
    // Only insertions, removals and replacements within a guide list come here. Setting a whole
    // list takes the key path route below, where the old list is enough to restore it.
    if (object == _viewSettings.get() && change.kind != platform::KeyValueChangeKind::Setting) {
        // Checked here because this branch registers with the undo manager directly instead of
        // through registerUndoKeyPath.
        if (_shouldNotRegisterUndo())
            return;
        if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager()) {
            const bool horizontal = key == QLatin1String("horizontalGuides");
            // Everything is captured by value, since the closure runs long after `change` has
            // gone.
            manager->registerUndo(_viewSettings, [horizontal, kind = change.kind, indexes = change.indexes,
                                                  old = oldValue.toList()](ViewSettings& settings) {
                undoGuideChange(settings, horizontal, kind, indexes, old);
            });
        }
        updateUndoStatus();
        return;
    }
    // Registered before the element reacts, so any further change it makes in
    // keyPathChangedFromValue is registered after this one. shared_from_this requires the observed
    // object to be owned by a shared_ptr.
    registerUndoKeyPath(key, object->shared_from_this(), oldValue);
    if (auto* element = dynamic_cast<Element*>(object))
        element->keyPathChangedFromValue(key, oldValue, newValue);
}

/*
 * Keeps an editor's affordances and decorations in two ordered lists and routes points, commands,
 * drawing and redraw requests between them, the delegate and the platform interface. hitAffordance
 * picks the active affordance, and later drags, nudges, alignments and deletes go to that one.
 * Redraw requests cover extent(), worked out from the lists as they stand at that moment, so the
 * order of a list change and its setNeedsDisplay matters. close() is the last step: it empties the
 * affordance list and lets the delegate go.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorExtension.h>

#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>

namespace {

// Unions as the editing code expects them: a rect without area adds nothing.
platform::Rect unionOfRects(const platform::Rect& a, const platform::Rect& b)
{
    // An empty rect can still carry an origin that a plain union might stretch to. A frame at
    // (100, 100) sized 50 by 50 joined with the zero rect stays as it is instead of reaching back
    // to (0, 0).
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a.unionWith(b);
}

}  // namespace

const platform::ClassInfo& HVOperator::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperator, platform::Object>("HVOperator")
        .property(
            "delegate", [](const HVOperator& o) { return platform::Value(o.delegateObject()); },
            [](HVOperator& o, const platform::Value& v) { o.setDelegate(std::dynamic_pointer_cast<HVOperatorDelegate>(v.toObject())); })
        .property(
            "activeAffordance", [](const HVOperator& o) { return platform::Value(o.activeAffordance()); },
            [](HVOperator& o, const platform::Value& v) { o.setActiveAffordance(v.objectAs<HVOperatorAffordance>()); })
        .build();
    return info;
}

HVOperator::~HVOperator()
{
    // The active slot is cleared before the callbacks go out, and the loop runs over a copy, so
    // nothing an override does to the member list can disturb the iteration.
    _activeAffordance.store(nullptr);
    const AffordanceList affordances = _affordances;
    for (const auto& affordance : affordances)
        affordance->willBeRemoved();
    // Done while the object's address is still its own, so the center keeps no entry for an
    // operator that has been freed.
    ZVReferrerCenter::defaultCenter().removeAllReferrersToObject(this);
}

// --- Creation and platform

void HVOperator::setPlatformInterface(const std::shared_ptr<HVOperatorInterface>& interface)
{
    _platformInterface = interface;
    // The old extension goes first, so a null interface leaves none behind, and extension() reads
    // null while the new interface is making its own.
    _extension.reset();
    if (interface)
        _extension = interface->extensionForOperator(*this);
}

void HVOperator::setDelegate(const std::shared_ptr<HVOperatorDelegate>& delegate)
{
    changeValueForKey(u"delegate", [&] { _delegate = delegate; });
}

std::shared_ptr<platform::Object> HVOperator::delegateObject() const
{
    // Answers null both when the delegate is gone and when it is not a platform::Object. In either
    // case close() has nothing to unregister.
    return std::dynamic_pointer_cast<platform::Object>(_delegate.lock());
}

std::shared_ptr<platform::Object> HVOperator::dodudView()
{
    // Locking the weak link into a local keeps the delegate alive for the length of the call.
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    return d ? d->dodudViewForOperator(*this) : nullptr;
}

bool HVOperator::isRespondingToUserInput()
{
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    return d && d->isOperatorRespondingToUserInput(*this);
}

// --- Geometry

platform::Rect HVOperator::frameExpandedForAffordances() const
{
    platform::Rect r = frame();
    // HVOperatorAffordance::extent reads this count and answers the zero rect while it is above 0,
    // which stops the two methods from calling each other forever. It is a count and not a flag so
    // that a nested pass, going from 1 to 2 and back to 1, leaves the outer pass still marked.
    ++_gatheringAffordanceExtents;
    for (const auto& affordance : _affordances)
        if (affordance->enabled())
            r = unionOfRects(r, extentOfAffordanceInFrame(*affordance));
    --_gatheringAffordanceExtents;
    return r;
}

platform::Rect HVOperator::extent() const
{
    // A negative inset grows the rect: (10, 10) sized 20 by 20 becomes (9, 9) sized 22 by 22. The
    // margin is added before the rotation, so it turns with the frame.
    platform::Rect r = frameExpandedForAffordances().insetBy(-1, -1);
    r = ZVBoundsOfRotatedRectAroundPoint(editingAngle(), editingCenter(), r);
    // Decorations join after the rotation because they are drawn outside it; adding them earlier
    // would turn their extents too.
    for (const auto& decoration : _decorations)
        if (decoration->enabled())
            r = unionOfRects(r, decoration->extent());
    const std::shared_ptr<HVOperatorInterface> interface = platformInterface();
    return interface ? interface->adjustExtentIfNeeded(r) : r;
}

platform::Rect HVOperator::extentWithoutAffordances() const
{
    // Only the bounds of the turned frame: handles, decorations, the 1-point margin and the
    // interface's adjustment are all left out.
    return ZVBoundsOfRotatedRect(editingAngle(), frame());
}

platform::Point HVOperator::convertPointToOperator(platform::Point point) const
{
    const double angle = editingAngle();
    if (angle == 0)
        return point;
    // The inverse of convertPointFromOperator: at an angle of 30 this turns by -30 and the other
    // by +30 about the same centre, so a round trip gives the point back up to float rounding.
    return ZVAffineTransform::transformToRotateByDegrees(-float(angle), editingCenter()).transformPoint(point);
}

platform::Point HVOperator::convertPointFromOperator(platform::Point point) const
{
    const double angle = editingAngle();
    if (angle == 0)
        return point;
    return ZVAffineTransform::transformToRotateByDegrees(float(angle), editingCenter()).transformPoint(point);
}

bool HVOperator::containsPoint(platform::Point point) const
{
    return extent().contains(point);
}

// --- Affordances

std::shared_ptr<HVOperatorAffordance> HVOperator::newAffordanceOfClass(const platform::ClassInfo* affordanceClass)
{
    // The delegate is asked before the class is checked, so it can be handed a null class.
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    if (!d || !d->operatorShouldProvideAffordanceOfClass(*this, affordanceClass))
        return nullptr;
    if (!affordanceClass || !affordanceClass->isSubclassOf(HVOperatorAffordance::staticClassInfo()))
        return nullptr;
    auto affordance = std::dynamic_pointer_cast<HVOperatorAffordance>(affordanceClass->createInstance());
    if (!affordance)
        return nullptr;
    // shared_from_this needs a shared_ptr that already owns the operator, so this cannot be called
    // from a constructor or on a stack object.
    affordance->initWithOperator(std::static_pointer_cast<HVOperator>(shared_from_this()));
    ZVReferrerCenter::defaultCenter().addReferrer(affordance.get(), this, QStringLiteral("operator"));
    return affordance;
}

HVOperator::AffordanceList HVOperator::affordances()
{
    validateAffordances();
    return _affordances;
}

void HVOperator::validateAffordances()
{
    // The invalid ones are collected first, so the callbacks below run outside any loop over the
    // member list.
    AffordanceList invalid;
    for (const auto& affordance : _affordances)
        if (!affordance->isValid())
            invalid.push_back(affordance);
    if (invalid.empty())
        return;
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    if (active && std::find(invalid.begin(), invalid.end(), active) != invalid.end())
        setActiveAffordance(nullptr);
    for (const auto& affordance : invalid)
        affordance->willBeRemoved();
    // Erases by membership in the collected list instead of asking isValid again, so exactly those
    // that were told are dropped. With B invalid, [A, B, C] becomes [A, C], order kept.
    std::erase_if(_affordances, [&](const auto& a) { return std::find(invalid.begin(), invalid.end(), a) != invalid.end(); });
}

void HVOperator::addAffordance(const std::shared_ptr<HVOperatorAffordance>& affordance)
{
    if (!affordance)
        return;
    // Appending makes it the first to be hit-tested. Duplicates are not looked for: one added
    // twice is held twice, and a single removeAffordance takes out both entries.
    _affordances.push_back(affordance);
    setNeedsDisplay();
}

std::shared_ptr<HVOperatorAffordance> HVOperator::affordanceWithTag(std::int64_t tag) const
{
    for (const auto& affordance : _affordances)
        if (affordance->tag() == tag)
            return affordance;
    return nullptr;
}

void HVOperator::removeAffordance(const std::shared_ptr<HVOperatorAffordance>& affordance)
{
    if (!affordance)
        return;
    // Asked while the affordance is still listed, so the extent includes the area its handles are
    // about to leave.
    setNeedsDisplay();
    affordance->willBeRemoved();
    if (activeAffordance() == affordance)
        setActiveAffordance(nullptr);
    // Undoes the addReferrer made in newAffordanceOfClass.
    ZVReferrerCenter::defaultCenter().removeReferrer(affordance.get());
    std::erase(_affordances, affordance);
}

void HVOperator::removeAffordanceWithTag(std::int64_t tag)
{
    // An unknown tag yields null, which removeAffordance ignores without a redraw.
    removeAffordance(affordanceWithTag(tag));
}

void HVOperator::removeAllAffordances()
{
    setNeedsDisplay();
    setActiveAffordance(nullptr);
    // The member list is emptied before any willBeRemoved goes out, so an override that looks up
    // affordances finds none, and the local list keeps them alive until all have been told.
    const AffordanceList affordances = std::move(_affordances);
    _affordances.clear();
    for (const auto& affordance : affordances) {
        affordance->willBeRemoved();
        ZVReferrerCenter::defaultCenter().removeReferrer(affordance.get());
    }
}

void HVOperator::removeSecondaryAffordances()
{
    // removeAffordance erases from the member list, which would invalidate the iterators of a loop
    // over it, hence the copy.
    const AffordanceList affordances = _affordances;
    for (const auto& affordance : affordances)
        if (affordance->isSecondary())
            removeAffordance(affordance);
}

// --- Decorations

void HVOperator::addDecoration(const std::shared_ptr<HVOperatorDecoration>& decoration)
{
    if (!decoration)
        return;
    _decorations.push_back(decoration);
    setNeedsDisplay();
}

std::shared_ptr<HVOperatorDecoration> HVOperator::decorationWithTag(std::int64_t tag) const
{
    for (const auto& decoration : _decorations)
        if (decoration->tag() == tag)
            return decoration;
    return nullptr;
}

void HVOperator::removeDecorationWithTag(std::int64_t tag)
{
    setNeedsDisplay();
    // Takes out just the first match; further decorations with the same tag stay.
    const auto it = std::find_if(_decorations.begin(), _decorations.end(), [&](const auto& d) { return d->tag() == tag; });
    if (it != _decorations.end())
        _decorations.erase(it);
}

void HVOperator::removeAllDecorations()
{
    // Two requests are needed: this one covers the area the decorations occupied, the second the
    // extent left without them.
    setNeedsDisplay();
    _decorations.clear();
    setNeedsDisplay();
}

void HVOperator::updateDecorationsLocations()
{
    // As with removal, the old places are marked before the move and the new ones after it; with
    // one request alone, either a stale image or a missing one could remain.
    setNeedsDisplay();
    const std::shared_ptr<HVOperatorInterface> interface = platformInterface();
    for (const auto& decoration : _decorations)
        decoration->setLocation(interface ? interface->bestLocationForDecorationType(decoration->type()) : platform::Point());
    setNeedsDisplay();
}

// --- Display

void HVOperator::setNeedsDisplay()
{
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->needsDisplayInRect(extent());
}

void HVOperator::drawRect(platform::Rect)
{
    const std::shared_ptr<HVOperatorInterface> interface = platformInterface();
    if (interface && interface->isTextEditing())
        return;
    // The save and restore pair confines the editing rotation to the aligned pass; the unaligned
    // affordances and the decorations that follow are drawn without it.
    if (interface)
        interface->saveGraphicsState();
    establishDrawingRotation();
    drawAlignedAffordances();
    if (interface)
        interface->restoreGraphicsState();
    drawUnalignedAffordances();
    drawDecorations();
}

namespace {

// Draws one of the two coordinate spaces per call, keeping list order within it. While the user is
// interacting, only affordances that ask to keep their handles are drawn.
void drawPass(HVOperator& owner, const HVOperator::AffordanceList& affordances, bool aligned)
{
    const bool responding = owner.isRespondingToUserInput();
    for (const auto& affordance : affordances)
        if (affordance->enabled() && affordance->isAlignedWithEditingAngle() == aligned
            && (!responding || affordance->drawsHandlesDuringInteraction()))
            affordance->draw();
}

}  // namespace

void HVOperator::drawAlignedAffordances()
{
    drawPass(*this, _affordances, true);
}

void HVOperator::drawUnalignedAffordances()
{
    drawPass(*this, _affordances, false);
}

void HVOperator::drawDecorations()
{
    if (!isRespondingToUserInput())
        return;
    // The copy keeps the loop valid if a draw call changes the list.
    const DecorationList decorations = _decorations;
    for (const auto& decoration : decorations)
        if (decoration->enabled())
            decoration->draw();
}

// --- Interaction

platform::Point HVOperator::pointForAffordance(const HVOperatorAffordance& affordance, platform::Point point) const
{
    return affordance.isAlignedWithEditingAngle() ? convertPointToOperator(point) : point;
}

std::shared_ptr<HVOperatorAffordance> HVOperator::hitAffordance(platform::Point point)
{
    // Going through affordances() drops invalid entries first, so a dead one cannot become active.
    // The search runs backwards: if A and B in [A, B] both accept the point, B wins.
    const AffordanceList list = affordances();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto& affordance = *it;
        if (affordance->enabled() && affordance->hitTest(pointForAffordance(*affordance, point))) {
            setActiveAffordance(affordance);
            return affordance;
        }
    }
    return nullptr;
}

bool HVOperator::doubleHit(platform::Point)
{
    return false;
}

std::shared_ptr<HVOperatorAffordance> HVOperator::doubleHitAffordance(platform::Point point)
{
    const AffordanceList list = affordances();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->enabled() && (*it)->doubleHitTest(pointForAffordance(**it, point)))
            return *it;
    return nullptr;
}

bool HVOperator::affordanceHandleContainsPoint(platform::Point point)
{
    // Same search as hitAffordance, but the active affordance is left alone, so it suits asking
    // about a point without starting work on it.
    const AffordanceList list = affordances();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->enabled() && (*it)->hitTest(pointForAffordance(**it, point)))
            return true;
    return false;
}

bool HVOperator::drag(platform::Point point)
{
    // The local reference keeps the affordance alive even if the drag step removes it from the
    // operator.
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    if (!active)
        return false;
    active->continueDrag(point);
    updateDecorationsLocations();
    return true;
}

bool HVOperator::pinch(double factor)
{
    const platform::Rect f = frame();
    // Scales both sides by the same factor: 200 by 100 at 1.5 asks for 300 by 150. The base
    // resizeToSize does nothing, so an editor has to override it for a pinch to show.
    resizeToSize(platform::Size(f.size.width * factor, f.size.height * factor));
    return true;
}

bool HVOperator::nudge(std::int64_t direction)
{
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    // False means either no active affordance or one that did not handle the command.
    return active && active->nudgeSelection(direction);
}

bool HVOperator::validate()
{
    // Reaches every affordance, disabled ones included, and not just the active one.
    const AffordanceList list = _affordances;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->validate();
    return true;
}

void HVOperator::modifiersChanged()
{
    if (const std::shared_ptr<HVOperatorAffordance> active = activeAffordance())
        active->modifiersChanged();
}

bool HVOperator::delete_()
{
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    return active && active->deleteSelection();
}

bool HVOperator::align(std::int64_t kind)
{
    const std::shared_ptr<HVOperatorAffordance> active = activeAffordance();
    return active && active->alignSelection(kind);
}

void HVOperator::endEditing()
{
    setNeedsDisplay();
    removeAllDecorations();
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->endEditing();
}

// --- Life cycle

void HVOperator::wasDeactivated()
{
    if (const std::shared_ptr<HVOperatorInterface> interface = platformInterface())
        interface->endEditing();
    // This first willBeRemoved goes out while the list, the active affordance and the delegate are
    // still in place; the one from close() comes after the list is emptied.
    const AffordanceList list = _affordances;
    for (const auto& affordance : list)
        affordance->willBeRemoved();
    setNeedsDisplay();
    close();
}

void HVOperator::close()
{
    removeAllAffordances();
    // The delegate must be read before setDelegate(nullptr), which empties the weak link and would
    // leave nothing to unregister from. A second close() finds no affordances and no delegate, so
    // it skips this step.
    if (const std::shared_ptr<platform::Object> d = delegateObject())
        ZVReferrerCenter::defaultCenter().removeReferrer(this, d.get());
    setDelegate(nullptr);
}

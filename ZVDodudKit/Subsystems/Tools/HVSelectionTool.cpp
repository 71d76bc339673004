/*
 * Turns presses into selection changes and drag states, and moves the selected elements through
 * their editors. A press is resolved in a fixed order: editor handles, then guide lines, then
 * elements, then the empty page. The outcome is left in _state, which the queries read. Selection
 * changes go to the delegate, while setEditors takes the matching editors and resets the state to
 * idle or selected; a press therefore sets its drag state after telling the delegate. Each drag
 * step runs from _lastPoint to _currPoint and ends by making them equal.
 */
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

using platform::Point;
using platform::Rect;

namespace {

// Compares by identity. A null element is never contained, even when the list has a null entry.
bool contains(const Element::ElementList& list, const Element* element)
{
    return element && std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == element; });
}

// An empty rect takes no part, so a zero-size rect at the origin cannot stretch an extent at (100,
// 100) back to (0, 0). If both are empty, a comes back.
Rect unionOfRects(const Rect& a, const Rect& b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a.unionWith(b);
}

}  // namespace

const platform::ClassInfo& HVSelectionTool::staticClassInfo()
{
    // Built once, on the first call. centerOfMovement is registered with a getter only, unlike the
    // other two properties.
    static const platform::ClassInfo info = platform::ClassBuilder<HVSelectionTool, HVCoreGraphicsTool>("HVSelectionTool")
        .property("state", &HVSelectionTool::state, &HVSelectionTool::setState)
        .property(
            "activeEditor", [](const HVSelectionTool& t) { return platform::Value(t.activeEditor()); },
            [](HVSelectionTool& t, const platform::Value& v) { t.setActiveEditor(v.objectAs<HVElementEditor>()); })
        .property("centerOfMovement", &HVSelectionTool::centerOfMovement)
        .build();
    return info;
}

HVSelectionTool::~HVSelectionTool()
{
    _activeEditor.store(nullptr);
}

std::shared_ptr<HVSelectionToolDelegate> HVSelectionTool::selectionDelegate() const
{
    // A delegate that does not implement the selection protocol gives null here, just like having
    // no delegate, so callers must test the result.
    return std::dynamic_pointer_cast<HVSelectionToolDelegate>(delegate());
}

std::shared_ptr<HVOperatorDelegate> HVSelectionTool::asEditorDelegate()
{
    // The tool must already be owned by a shared_ptr, otherwise shared_from_this throws; this
    // rules out calls from a constructor.
    return std::dynamic_pointer_cast<HVOperatorDelegate>(shared_from_this());
}

void HVSelectionTool::setState(std::int64_t state)
{
    // The write happens inside changeValueForKey, so the change is announced under the key
    // "state". Assigning _state directly skips that.
    changeValueForKey(u"state", [&] { _state = state; });
}

// --- Editors

void HVSelectionTool::setEditors(EditorList editors)
{
    // The outgoing editors are deactivated while they are still in _editors, and the new ones are
    // activated only after the swap and after a stale active editor has been cleared.
    willReplaceEditors();
    // Holding the old list to the end of the function keeps the outgoing editors alive through the
    // steps below.
    const EditorList old = std::move(_editors);
    _editors = std::move(editors);
    // An active editor that is also in the new list stays active.
    if (const std::shared_ptr<HVElementEditor> active = activeEditor();
        active && std::find(_editors.begin(), _editors.end(), active) == _editors.end())
        setActiveEditor(nullptr);
    didReplaceEditors();
}

void HVSelectionTool::willReplaceEditors()
{
    // Iterating over a copy keeps the loop valid if a callback replaces the editors.
    const EditorList current = _editors;
    for (const auto& editor : current)
        editor->wasDeactivated();
}

void HVSelectionTool::didReplaceEditors()
{
    const EditorList current = _editors;
    for (const auto& editor : current)
        editor->wasActivated();
    // This overwrites any gesture state, so code that changes the selection in mid-gesture has to
    // set its state again afterwards.
    setState(current.empty() ? HVSelectionToolStateIdle : HVSelectionToolStateSelected);
}

void HVSelectionTool::redisplayEditors()
{
    const EditorList current = _editors;
    for (const auto& editor : current)
        editor->setNeedsDisplay();
}

void HVSelectionTool::zoomLevelChanged()
{
    HVCoreGraphicsTool::zoomLevelChanged();
    redisplayEditors();
}

Rect HVSelectionTool::extent() const
{
    // Starts from the null rect, which is also the answer when no enabled decoration and no editor
    // interface contributes an area.
    Rect r = Rect::null();
    for (const auto& decoration : decorations())
        if (decoration->enabled())
            r = unionOfRects(r, decoration->extent());
    for (const auto& editor : _editors)
        if (const std::shared_ptr<HVOperatorInterface> interface = editor->platformInterface())
            r = unionOfRects(r, interface->extent());
    return r;
}

Rect HVSelectionTool::adjustRedisplayExtent(Rect rect, const std::shared_ptr<Element>& element) const
{
    if (!element)
        return rect;
    // The rect only grows: each editor responsible for the element adds its own extent, and the
    // others leave it alone.
    for (const auto& editor : _editors)
        if (editor->isResponsibleForElement(*element))
            rect = unionOfRects(rect, editor->extent());
    return rect;
}

std::shared_ptr<HVBubbleEditor> HVSelectionTool::activeBubbleEditor() const
{
    // The first bubble editor in list order, whether or not it is the active editor.
    for (const auto& editor : _editors)
        if (auto bubbleEditor = std::dynamic_pointer_cast<HVBubbleEditor>(editor))
            return bubbleEditor;
    return nullptr;
}

void HVSelectionTool::revealReshapeAffordances()
{
    for (const auto& editor : _editors) {
        if (const std::shared_ptr<HVOperatorAffordance> reshape = editor->affordanceWithTag(HVEditorReshapeAffordanceTag))
            reshape->setEnabled(true);
        // Every editor is redisplayed, including those without a reshape affordance.
        editor->setNeedsDisplay();
    }
}

// --- Queries

bool HVSelectionTool::isRespondingToUserInput()
{
    // Rubber-banding and guide dragging do not count.
    return _state == HVSelectionToolStateMoving || _state == HVSelectionToolStateEditorGesture;
}

bool HVSelectionTool::isResizing() const
{
    return std::any_of(_editors.begin(), _editors.end(), [](const auto& e) { return e->isResizing(); });
}

bool HVSelectionTool::isReshaping() const
{
    return std::any_of(_editors.begin(), _editors.end(), [](const auto& e) { return e->isReshaping(); });
}

bool HVSelectionTool::isResizingWhileKeepingAspectRatio() const
{
    return std::any_of(_editors.begin(), _editors.end(), [](const auto& e) { return e->maintainAspectRatio(); });
}

bool HVSelectionTool::editorsAreMoving() const
{
    // In the moving state the answer is no only when the first bubble editor drags a Bubble
    // itself; dragging something else, or having no bubble editor, gives yes. In other states the
    // editors answer for themselves.
    if (_state == HVSelectionToolStateMoving) {
        const std::shared_ptr<HVBubbleEditor> bubbleEditor = activeBubbleEditor();
        const std::shared_ptr<Element> dragged = bubbleEditor ? bubbleEditor->elementForDrag() : nullptr;
        return !(dragged && dragged->isKindOfClass(Bubble::staticClassInfo()));
    }
    return std::any_of(_editors.begin(), _editors.end(), [](const auto& e) { return e->isMoving(); });
}

bool HVSelectionTool::isMovingBubbleForBalloon(const Balloon& balloon) const
{
    if (!editorsAreMoving())
        return true;
    const std::shared_ptr<HVBubbleEditor> bubbleEditor = activeBubbleEditor();
    if (!bubbleEditor)
        return true;
    const std::shared_ptr<Bubble> bubble = bubbleEditor->bubble();
    return !(bubble && bubble == balloon.primaryBubble());
}

// --- Gestures

bool HVSelectionTool::hit(Point p)
{
    // Every path returns true, even without a delegate, so the result says nothing about what was
    // hit; read _state for that.
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d)
        return true;
    const std::shared_ptr<Page> page = d->editingPageForTool(*this);
    const std::size_t editorCount = _editors.size();
    const Point q = d->convertPointToPage(p, page);

    const Element::ElementList hits = subelementsAtPoint(q, page);
    const Element::ElementList selected = d->selectedElementsForSelectionTool(*this);

    enum class Kind { None, Selected, Unselected };
    Kind kind = Kind::None;
    std::shared_ptr<Element> w;
    if (!hits.empty()) {
        // The last hit is the frontmost. The steps below replace it with the element that the
        // press should stand for.
        w = hits.back();
        if (auto tail = std::dynamic_pointer_cast<Tail>(w)) {
            const std::shared_ptr<Balloon> balloon = tail->balloon();
            const std::shared_ptr<Bubble> primary = balloon ? balloon->primaryBubble() : nullptr;
            // Where a tail and its balloon's primary bubble both lie under the point, the bubble
            // wins, although the tail may be in front.
            if (primary && contains(hits, primary.get()))
                w = primary;
        }
        if (auto balloon = std::dynamic_pointer_cast<Balloon>(w); balloon && !contains(selected, balloon.get())) {
            // An unselected balloon gives way to the bubble under the point. A selected one is
            // kept, so that pressing it can move the whole balloon.
            if (std::shared_ptr<Bubble> bubble = balloon->bubbleUnderPoint(q))
                w = bubble;
        } else if (selected.size() >= 2 && w->isKindOfClass(Bubble::staticClassInfo()) && !contains(selected, w.get())) {
            // In a multiple selection a bubble stands for its balloon. With a panel and a balloon
            // selected, a press on that balloon's unselected bubble becomes the balloon, which
            // counts as selected, so both can be dragged.
            if (std::shared_ptr<Balloon> owner = std::static_pointer_cast<Bubble>(w)->balloon())
                w = owner;
        }
        if (contains(selected, w.get())) {
            kind = Kind::Selected;
        } else {
            // An unselected clipped image gives way to its panel. The panel may itself be
            // selected, hence the second test below.
            if (w->isImage() && w->isClipped())
                if (std::shared_ptr<Panel> panel = w->panel())
                    w = panel;
            kind = contains(selected, w.get()) ? Kind::Selected : Kind::Unselected;
        }
    }

    // Handles win over elements; the editor of the element selected last wins. Each
    // editor is asked in its own page's coordinates: an editor of another page must not
    // take a click meant for this one.
    if (editorCount > 0) {
        const EditorList current = _editors;
        for (auto it = current.rbegin(); it != current.rend(); ++it) {
            const std::shared_ptr<HVElementEditor>& editor = *it;
            if (editor->hitAffordance(d->convertPointToPage(p, editor->page()))) {
                setState(HVSelectionToolStateEditorGesture);
                setActiveEditor(editor);
                return true;
            }
        }
    }

    // Guide lines come after handles but before elements, so a press on a guide drags it even when
    // an element lies underneath. The point is in the editing page's coordinates.
    if (const std::shared_ptr<HVSmartGuideLiner> liner = d->smartGuideLinerForTool(*this); liner && liner->pointOnGuideLine(q)) {
        setState(HVSelectionToolStateDraggingGuide);
        return true;
    }

    const bool modifying = modifyingSelection();
    if (kind == Kind::None) {
        if (!modifying)
            d->selectionToolDidClearSelection(*this);
        // Set after the delegate has cleared the selection, since a resulting setEditors would put
        // the state back to idle.
        _state = HVSelectionToolStateRubberBand;
    }
    if (modifying) {
        // Extending or deselecting may replace the editors and thereby change the state, so the
        // value is put back afterwards. On the empty page that value is the rubber band: the
        // selection is kept and the band can still start.
        const std::int64_t before = _state;
        if (kind == Kind::Unselected)
            d->selectionToolExtendedSelectionWithElement(*this, w);
        else if (kind == Kind::Selected)
            d->selectionToolDeselectedElement(*this, w);
        setState(before);
        return true;
    }
    // The delegate is not told, so the rest of a multiple selection stays selected and can move
    // along.
    if (kind == Kind::Selected) {
        setState(HVSelectionToolStateMoving);
        return true;
    }
    if (kind == Kind::Unselected) {
        // The earlier swap depends on isClipped, this one on shouldClip: an image that should clip
        // but is not clipped at the moment still selects its panel.
        if (w->isImage() && w->shouldClip() && w->panel()) {
            w = w->panel();
        } else if (auto tail = std::dynamic_pointer_cast<Tail>(w)) {
            // A tail gets here only when the primary bubble is not also under the point. The
            // bubble is selected in its place, but no move starts.
            const std::shared_ptr<Balloon> balloon = tail->balloon();
            if (std::shared_ptr<Bubble> primary = balloon ? balloon->primaryBubble() : nullptr)
                d->selectionToolSelectedElement(*this, primary);
            setState(HVSelectionToolStateSelected);
            return true;
        } else if (auto bubble = std::dynamic_pointer_cast<Bubble>(w);
                   bubble && !bubble->containsPoint(q) && bubble->extensionContainsPoint(q)) {
            // A press on a bubble's extension, outside the bubble proper, selects it without
            // starting a move.
            d->selectionToolSelectedElement(*this, w);
            setState(HVSelectionToolStateSelected);
            return true;
        }
        d->selectionToolSelectedElement(*this, w);
        // A locked element can be selected but not dragged; the state stays as the selection call
        // left it.
        if (w->locked() || !allowDraggingOfUnselectedElements())
            return true;
        setState(HVSelectionToolStateMoving);
    }
    return true;
}

Element::ElementList HVSelectionTool::subelementsAtPoint(Point q, const std::shared_ptr<Page>& page)
{
    if (page) {
        const Element::ElementList hits = page->subelementsAtPoint(q);
        if (!hits.empty()) {
            const std::shared_ptr<Element>& front = hits.back();
            // The hits inside the front element replace the page's hits, one level deep: a panel
            // with an image under the point yields the image. A group is excluded, so it is hit as
            // a whole.
            if (!front->isKindOfClass(GroupElement::staticClassInfo())) {
                Element::ElementList below = front->subelementsAtPoint(q);
                if (!below.empty())
                    return below;
            }
            return hits;
        }
    }
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d)
        return {};
    // Pages have their own coordinates, so the point goes back to the tool's coordinates once and
    // from there into each other page's.
    const Point v = d->convertPointFromPage(q, page);
    for (const auto& other : d->pagesForSelectionTool(*this)) {
        // The editing page has just answered for the same point.
        if (!other || other == page)
            continue;
        // The first page with a hit answers alone; hits from several pages are never mixed.
        Element::ElementList hits = other->subelementsAtPoint(d->convertPointToPage(v, other));
        if (!hits.empty())
            return hits;
    }
    return {};
}

std::shared_ptr<HVElementEditor> HVSelectionTool::draggableEditorAtPoint(Point p) const
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d)
        return nullptr;
    // Backwards, as in hit, so the later editor wins. A locked element's editor is passed over and
    // the search goes on to those before it; an editor without an element counts as unlocked.
    for (auto it = _editors.rbegin(); it != _editors.rend(); ++it) {
        const std::shared_ptr<HVElementEditor>& editor = *it;
        if (editor->containsPoint(d->convertPointToPage(p, editor->page())) && !(editor->element() && editor->element()->locked()))
            return editor;
    }
    return nullptr;
}

HVSelectionTool::EditorList HVSelectionTool::editorsToDragOnPage(const std::shared_ptr<Page>& page)
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d)
        return {};
    const Element::ElementList unlocked = d->unlockedSelectedElementsForSelectionToolOnPage(*this, page);
    // A set of addresses, since each editor below may be looked up twice: for its element and for
    // its main element.
    std::unordered_set<const Element*> u;
    for (const auto& e : unlocked)
        u.insert(e.get());
    EditorList taken;
    for (const auto& editor : _editors) {
        if (!u.contains(editor->element().get()))
            continue;
        const std::shared_ptr<Element> dragged = editor->elementForDrag();
        if (!dragged)
            continue;
        const std::shared_ptr<Element> main = dragged->mainElement();
        // A sub-element is left out when its main element is also among the unlocked selection:
        // with a balloon and its bubble both selected, only the balloon's editor is taken.
        // Selected alone, the bubble keeps its editor.
        if (dragged->isMainElement() || !u.contains(main.get()))
            taken.push_back(editor);
    }
    return taken;
}

void HVSelectionTool::movePrimaryEditor(const std::shared_ptr<HVElementEditor>& primary, const EditorList& moving)
{
    // The caller must have set _downPoint, _lastPoint and _currPoint, in the tool's coordinates.
    // The primary editor decides the page, the snapped pointer and the panel, but its element
    // moves only if the editor is also in moving.
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d || !primary)
        return;

    // 1. Onto the nearest of the eight directions, keeping the distance.
    if (shouldLockDragDirection()) {
        double a = ZVAngleBetweenPoints(_downPoint, _currPoint);
        // Whole degrees first, then the nearest multiple of 45: 50.7 becomes 50, (50 + 22.5) / 45
        // is 1.6, cut to 1, giving 45. For 68 the quotient is just over 2, giving 90.
        a = double(std::int64_t((double(std::int64_t(a)) + 22.5) / 45)) * 45;
        // Angle and distance are taken from the press, not from the last step, so the drag as a
        // whole stays on one line through _downPoint. The point is rebuilt straight towards
        // smaller y and then rotated about the press.
        const float distance = float(ZVDistanceBetweenPoints(_downPoint, _currPoint));
        _currPoint = ZVAffineTransform::transformToRotateByDegrees(float(a), _downPoint)
                         .transformPoint(Point(_downPoint.x, _downPoint.y - double(distance)));
    }

    // 2. The step in the primary editor's page, in whole points.
    const std::shared_ptr<Page> primaryPage = primary->page();
    const Point c = d->convertPointToPage(_currPoint, primaryPage);
    const Point l = d->convertPointToPage(_lastPoint, primaryPage);
    // Rounding loses nothing over a long drag. From x 10.2 to 12.9 the step of 2.7 becomes 3, and
    // step 5 stores 13.2 as the pointer, so the next step is measured from where the elements
    // really went.
    Point delta = ZVRoundPoint(Point(c.x - l.x, c.y - l.y));

    // 3. What moves, and its extent before the step.
    Element::ElementList dragged;
    dragged.reserve(moving.size());
    // Editors with nothing to drag are dropped here, so this list can be shorter than moving.
    for (const auto& editor : moving)
        if (std::shared_ptr<Element> e = editor->elementForDrag())
            dragged.push_back(std::move(e));
    const Rect before = Element::extentOfElementsInArray(dragged);

    // 4. Smart guides first, then the grid, both on the extent from before the step.
    if (shouldSnapDrag()) {
        if (const std::shared_ptr<HVSmartGuideLiner> liner = d->smartGuideLinerForTool(*this))
            delta = liner->guideDragOfRect(before, delta);
        // The grid receives the step already adjusted by the guides and therefore has the last
        // word.
        if (const std::shared_ptr<HVSmartGridSnapper> snapper = d->smartGridSnapperForTool(*this))
            delta = snapper->guideDragOfRect(before, delta);
    }

    // 5. The pointer follows the snapped step.
    _currPoint = d->convertPointFromPage(Point(l.x + delta.x, l.y + delta.y), primaryPage);
    // Looked up from the snapped pointer, so snapping can decide whether the drag crosses to
    // another page.
    const std::shared_ptr<Page> target = d->toolPageUnderPoint(*this, _currPoint);

    // 6. Crossing onto another page carries every moving main element there.
    const std::shared_ptr<Element> primaryElement = primary->element();
    // Read before the move below, which changes the element's page.
    const std::shared_ptr<Page> oldPage = primaryElement ? primaryElement->page() : nullptr;
    const std::shared_ptr<Element> primaryDragged = primary->elementForDrag();
    // A dragged sub-element does not cross: the primary editor must be dragging a main element.
    if (target && oldPage && target != oldPage && primaryDragged && primaryDragged->isMainElement()) {
        // Must come before the move, while the editors still describe the old place.
        redisplayEditors();
        const Point k = primary->center();
        const Point k2 = d->convertPointToPage(d->convertPointFromPage(k, oldPage), target);
        // The same spot has other coordinates on the new page. If the target starts 600 to the
        // right at the same scale, a centre at 590 maps to -10, and a step of 15 becomes -585.
        // Applied to 590 this gives 5, which is 605 as seen from the old page.
        delta = Point(delta.x + (k2.x - k.x), delta.y + (k2.y - k.y));
        for (const auto& editor : moving) {
            const std::shared_ptr<Element> e = editor->elementForDrag();
            if (!e || !e->isMainElement())
                continue;
            // An element leaves its panel behind unless the panel is being dragged too, in which
            // case the tie is kept.
            if (const std::shared_ptr<Panel> panel = e->panel(); panel && !contains(dragged, panel.get()))
                e->setPanel(nullptr);
            e->moveToPage(target);
        }
    }

    // 7. The pointer decides the primary element's panel, their centres the others'.
    if (primaryElement) {
        // The page is read again because step 6 may have changed it; the pointer is converted to
        // that page to match.
        if (const std::shared_ptr<Page> onPage = primaryElement->page())
            onPage->updatePanelMembershipOfElement(primaryElement, d->convertPointToPage(_currPoint, onPage));
    }
    for (const auto& e : dragged) {
        if (e == primaryElement)
            continue;
        if (const std::shared_ptr<Page> onPage = e->page())
            onPage->updatePanelMembershipOfElement(e, e->center());
    }

    // 8.
    updateDroppingContext(primaryElement ? primaryElement->panel() : nullptr);

    // 9. Only what lies on the primary element's page moves.
    const std::shared_ptr<Page> movingPage = primaryDragged ? primaryDragged->page() : nullptr;
    // The flag is set only when a single editor moves; with several, each element is moved without
    // it.
    const bool withSubElements = moving.size() == 1;
    for (const auto& editor : moving) {
        const std::shared_ptr<Element> e = editor->elementForDrag();
        // The step is expressed in the coordinates of the primary element's page, so it would be
        // meaningless for an element on another page.
        if (!e || e->page() != movingPage)
            continue;
        const Point center = e->center();
        e->moveToPoint(Point(center.x + delta.x, center.y + delta.y), withSubElements);
    }

    // 10.
    const Rect after = Element::extentOfElementsInArray(dragged);
    // _movingOrigin stays in page coordinates; only the origin echoed to the rulers is converted.
    _movingOrigin = after.origin;
    if (rulersVisible())
        continueEchoingRectToRulers(Rect(d->convertPointFromPage(after.origin, primary->page()), after.size));

    // 11.
    _lastPoint = _currPoint;
}

bool HVSelectionTool::doubleHit(Point p)
{
    // Resolves the element more simply than hit: handles, guides and the modifying keys play no
    // part, and _state is not set here.
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d)
        return true;
    const std::shared_ptr<Page> page = d->editingPageForTool(*this);
    const Element::ElementList hits = subelementsAtPoint(d->convertPointToPage(p, page), page);
    if (hits.empty()) {
        d->selectionToolDidClearSelection(*this);
        return true;
    }
    std::shared_ptr<Element> w = hits.back();
    if (auto tail = std::dynamic_pointer_cast<Tail>(w)) {
        const std::shared_ptr<Balloon> balloon = tail->balloon();
        // Unlike in hit, the primary bubble replaces the tail even when it is not under the point.
        if (std::shared_ptr<Bubble> primary = balloon ? balloon->primaryBubble() : nullptr)
            w = primary;
    }
    // An element that is already selected is left alone, so a double press does not reduce a
    // multiple selection.
    if (!contains(d->selectedElementsForSelectionTool(*this), w.get()))
        d->selectionToolSelectedElement(*this, w);
    return true;
}

bool HVSelectionTool::align(std::int64_t kind)
{
    bool aligned = false;
    const EditorList current = _editors;
    for (const auto& editor : current)
        aligned = editor->align(kind) || aligned;
    return aligned;
}

bool HVSelectionTool::delete_()
{
    // Only the active editor is asked, not all of them; without one the answer is false and
    // nothing is deleted.
    const std::shared_ptr<HVElementEditor> active = activeEditor();
    return active && active->delete_();
}

void HVSelectionTool::willBeDeselected()
{
    // The empty list deactivates the editors, clears the active one and sets the state to idle.
    setEditors({});
    setNeedsDisplay();
}

// --- HVOperatorDelegate

bool HVSelectionTool::operatorShouldProvideAffordanceOfClass(HVOperator& anOperator, const platform::ClassInfo* affordanceClass)
{
    // Forwarded through the general delegate, so the selection protocol is not required; without a
    // delegate the answer is no.
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    return d && d->operatorShouldProvideAffordanceOfClass(anOperator, affordanceClass);
}

bool HVSelectionTool::operatorShouldProvideDecorationOfClass(HVOperator& anOperator, const platform::ClassInfo* decorationClass)
{
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    return d && d->operatorShouldProvideDecorationOfClass(anOperator, decorationClass);
}

bool HVSelectionTool::operatorShouldProvideExtendedAction(HVOperator& anOperator, const QString& action)
{
    const std::shared_ptr<HVOperatorDelegate> d = delegate();
    return d && d->operatorShouldProvideExtendedAction(anOperator, action);
}

// --- The element editors' questions

std::shared_ptr<Page> HVSelectionTool::pageForElementEditor(HVElementEditor&)
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    // The editor argument is ignored: every editor is given the page being edited.
    return d ? d->editingPageForTool(*this) : nullptr;
}

bool HVSelectionTool::isMultipleSelectionForElementEditor(HVElementEditor&)
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    // Counts the delegate's selected elements, not the editors, which may differ in number.
    return d && d->selectedElementsForSelectionTool(*this).size() > 1;
}

bool HVSelectionTool::elementEditorSelectionIncludesAnyOfElements(HVElementEditor&, const Element::ElementList& elements)
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    if (!d || elements.empty())
        return false;
    // One set serves both lists, so each selected element costs a single lookup.
    std::unordered_set<const Element*> wanted;
    for (const auto& e : elements)
        wanted.insert(e.get());
    const auto sharesOne = [&](const Element::ElementList& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return wanted.contains(e.get()); });
    };
    // The main elements are asked for only when the direct selection shares nothing with the list.
    return sharesOne(d->selectedElementsForSelectionTool(*this)) || sharesOne(d->selectedMainElementsForSelectionTool(*this));
}

bool HVSelectionTool::elementEditorShouldPresentVarietyAffordanceForElement(HVElementEditor&, const std::shared_ptr<Element>& element)
{
    const std::shared_ptr<HVSelectionToolDelegate> d = selectionDelegate();
    // The delegate decides; without one no variety affordance is presented.
    return d && d->selectionToolShouldPresentVarietyAffordanceForElement(*this, element);
}

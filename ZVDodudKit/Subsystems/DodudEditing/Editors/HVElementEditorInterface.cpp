/*
 * Connects an editor to the surface it is shown on: it keeps the points of a gesture, converts the
 * editor's extent from page coordinates and runs its drawing in a shifted graphics state. The
 * operator is held weakly, so code that needs it first takes a strong reference and copes with its
 * absence. Separately, one table of affordance classes, indexed by kind, is shared by all
 * interfaces.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <array>
#include <atomic>

namespace {

using Kind = HVElementEditorInterface::AffordanceKind;

// Count is the array length, so it must stay after the last real kind.
constexpr std::size_t kSlotCount = static_cast<std::size_t>(Kind::Count);
using Registry = std::array<std::atomic<const platform::ClassInfo*>, kSlotCount>;

// Every slot empty at start-up.
Registry& registry()
{
    // Built on first use, so a class can be registered even during static initialisation of
    // another source file.
    static Registry classes{};
    return classes;
}

}  // namespace

// The points start as the invalid marker, because (0, 0) could be a real position.
HVElementEditorInterface::HVElementEditorInterface() : _downPoint(ZVPointInvalid), _currPoint(ZVPointInvalid), _lastPoint(ZVPointInvalid)
{
}

const platform::ClassInfo& HVElementEditorInterface::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVElementEditorInterface, platform::Object>("HVElementEditorInterface")
            .property("operator", &HVElementEditorInterface::operator_, &HVElementEditorInterface::setOperator)
            .property("downPoint", &HVElementEditorInterface::downPoint, &HVElementEditorInterface::setDownPoint)
            .property("currPoint", &HVElementEditorInterface::currPoint, &HVElementEditorInterface::setCurrPoint)
            .property("lastPoint", &HVElementEditorInterface::lastPoint, &HVElementEditorInterface::setLastPoint)
            .build();
    return info;
}

void HVElementEditorInterface::initWithOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    // Assigns directly, without the change notification that setOperator sends.
    _operator = anOperator;
}

void HVElementEditorInterface::setOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    // The key must match the property name registered in staticClassInfo, or observers of that
    // property miss the change.
    changeValueForKey(u"operator", [&] { _operator = anOperator; });
}

std::shared_ptr<HVElementEditor> HVElementEditorInterface::editor() const
{
    // Null both when the operator is gone and when it is not an element editor.
    return std::dynamic_pointer_cast<HVElementEditor>(_operator.lock());
}

platform::Point HVElementEditorInterface::downPoint() const
{
    // The lock keeps x and y from the same write; two separate getter calls may still straddle a
    // change.
    std::lock_guard lock(_pointsLock);
    return _downPoint;
}

void HVElementEditorInterface::setDownPoint(platform::Point point)
{
    std::lock_guard lock(_pointsLock);
    _downPoint = point;
}

platform::Point HVElementEditorInterface::currPoint() const
{
    std::lock_guard lock(_pointsLock);
    return _currPoint;
}

void HVElementEditorInterface::setCurrPoint(platform::Point point)
{
    std::lock_guard lock(_pointsLock);
    _currPoint = point;
}

platform::Point HVElementEditorInterface::lastPoint() const
{
    std::lock_guard lock(_pointsLock);
    return _lastPoint;
}

void HVElementEditorInterface::setLastPoint(platform::Point point)
{
    std::lock_guard lock(_pointsLock);
    _lastPoint = point;
}

platform::Rect HVElementEditorInterface::extent() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return platform::RectZero;
    const std::shared_ptr<HVElementEditor> elementEditor = std::dynamic_pointer_cast<HVElementEditor>(owner);
    // An operator that is not an element editor has its extent converted with a null page.
    return convertRectFromPage(owner->extent(), elementEditor ? elementEditor->page() : nullptr);
}

void HVElementEditorInterface::reset()
{
    // One lock covers all three writes, so no getter can run while only some points are cleared.
    std::lock_guard lock(_pointsLock);
    _downPoint = ZVPointInvalid;
    _currPoint = ZVPointInvalid;
    _lastPoint = ZVPointInvalid;
}

void HVElementEditorInterface::saveGraphicsState()
{
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->saveGState();
}

void HVElementEditorInterface::restoreGraphicsState()
{
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->restoreGState();
}

void HVElementEditorInterface::display()
{
    const std::shared_ptr<HVElementEditor> elementEditor = editor();
    if (!elementEditor)
        return;
    const std::shared_ptr<Page> page = elementEditor->page();
    // The page's origin in the interface's coordinates. If it converts to (40, 25), something the
    // editor draws at (10, 10) lands at (50, 35) under an otherwise unshifted context.
    const platform::Point origin = convertPointFromPage(page ? page->frame().origin : platform::Point(), page);
    // The shift must come after this save, so that the restore removes it; otherwise repeated
    // displays would add up their shifts.
    saveGraphicsState();
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->translateCTM(origin.x, origin.y);
    elementEditor->draw();
    restoreGraphicsState();
}

const platform::ClassInfo* HVElementEditorInterface::affordanceClass(AffordanceKind kind)
{
    // Count itself is refused too, as it would index one past the end. The null returned looks the
    // same as an empty slot.
    if (kind >= AffordanceKind::Count)
        return nullptr;
    return registry()[std::size_t(kind)].load();
}

void HVElementEditorInterface::setAffordanceClass(AffordanceKind kind, const platform::ClassInfo* affordanceClass)
{
    if (kind >= AffordanceKind::Count)
        return;
    // Only the pointer is stored, so the class record must outlive its entry; null empties the
    // slot.
    registry()[std::size_t(kind)].store(affordanceClass);
}

void HVElementEditorInterface::resetAffordanceClasses()
{
    // Slots are cleared one by one, so a concurrent reader may find some kinds still registered.
    for (auto& slot : registry())
        slot.store(nullptr);
}

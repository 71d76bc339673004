#pragma once

// The resize tests' handles, helpers and element: a resize handle set that answers its
// platform questions from the case (8 x 8 handles, the modifiers as given), snapping
// helpers that record what they are asked, a delegate that hands them out and refuses
// read-outs on demand, and a 100 x 60 shape of its own at (300, 300) on the fixture
// comic's first page, edited by an editor with an empty affordance registry.

#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorResizeAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorRotationAffordance.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Shapes/Shape.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace resizetest {

class CaseResizeAffordance : public HVEditorResizeAffordance {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    platform::Size handleSize{8, 8};
    bool keepRatio = false;
    bool rotate = false;
    bool snapRotation = false;
    bool snapResize = true;
    std::int64_t resizeMode = HVResizeModeAnchored;
    std::function<bool(platform::Size)> accepts;
    std::vector<HVResizeHandle> drawn;

    platform::Size sizeForHandle(HVResizeHandle) const override { return handleSize; }
    bool shouldMaintainAspectRatio() const override { return keepRatio; }
    bool shouldRotateWithHandle(HVResizeHandle) const override { return rotate; }
    bool shouldSnapRotation() const override { return snapRotation; }
    bool shouldSnapResize() const override { return snapResize; }
    std::int64_t currentResizeMode() const override { return resizeMode; }
    bool shouldResizeToSize(platform::Size size) override { return accepts ? accepts(size) : true; }
    void drawHandle(HVResizeHandle handle, platform::Point) override { drawn.push_back(handle); }
};

class CaseRotationAffordance : public HVEditorRotationAffordance {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    bool snap = false;
    bool shouldSnapRotation() const override { return snap; }
};

struct GuideQuestion {
    platform::Point point;
    platform::Point delta;
    unsigned mask = 0;
};

// Adds its correction to every offset it is asked about.
class RecordingLiner : public HVSmartGuideLiner {
public:
    platform::Point correction{0.5, 0.25};
    std::vector<GuideQuestion> questions;
    platform::Point guideDragOfPoint(platform::Point p, platform::Point delta, unsigned mask) override;
};

class RecordingSnapper : public HVSmartGridSnapper {
public:
    platform::Point correction{0.25, 0.5};
    std::vector<GuideQuestion> questions;
    platform::Point guideDragOfPoint(platform::Point p, platform::Point delta) override;
};

class ResizeDelegate : public editingtest::TestToolDelegate {
public:
    using TestToolDelegate::TestToolDelegate;

    std::shared_ptr<RecordingLiner> liner;
    std::shared_ptr<RecordingSnapper> snapper;
    QSet<const platform::ClassInfo*> refusedDecorations;

    bool operatorShouldProvideDecorationOfClass(HVOperator&, const platform::ClassInfo* cls) override
    {
        return !refusedDecorations.contains(cls);
    }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return liner; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return snapper; }
};

class ResizeTest : public modeltest::ModelTest {
protected:
    void SetUp() override;

    // The test's shape (made with its editor at the first call) given the size, centred
    // on (300, 300) and turned by the angle.
    void place(platform::Size size, float angle = 0);
    // The editor's handle set of the class, added to it.
    template <class T>
    std::shared_ptr<T> add()
    {
        auto affordance = std::static_pointer_cast<T>(editor->newAffordanceOfClass(&T::staticClassInfo()));
        editor->addAffordance(affordance);
        return affordance;
    }
    // The handle's position on the page.
    platform::Point pagePointOf(const HVOperatorResizeAffordance& handles, HVResizeHandle handle) const;

    editingtest::EditingComic world;
    editingtest::AffordanceRegistryScope registry{false};
    std::shared_ptr<ResizeDelegate> delegate;
    std::shared_ptr<Shape> shape;
    std::shared_ptr<HVElementEditor> editor;
};

}  // namespace resizetest

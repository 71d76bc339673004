#pragma once

// The offset of a dragged ruler guide on its axis, in a fresh formatter that does not
// observe.

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

#include <atomic>
#include <memory>

class HVSelectionTool;

class HVSelectionAppKitToolGuidelineDecoration : public HVOperatorTextDecoration {
public:
    HVSelectionAppKitToolGuidelineDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The operator as the selection tool, or null.
    std::shared_ptr<HVSelectionTool> tool() const;
    // The guide's position on its axis, in points.
    double guidelineOffset() const { return _guidelineOffset.load(); }
    void setGuidelineOffset(double offset) { _guidelineOffset.store(offset); }
    QString text() const override;

private:
    std::atomic<double> _guidelineOffset{0};
};

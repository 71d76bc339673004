#pragma once

// The position of a moved selection ("x: %@ y: %@" with the selection tool's centre of
// movement, page coordinates), in a fresh formatter that does not observe.

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

#include <memory>

class HVSelectionTool;

class HVSelectionToolMovingDecoration : public HVOperatorTextDecoration {
public:
    HVSelectionToolMovingDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The operator as the selection tool, or null.
    std::shared_ptr<HVSelectionTool> tool() const;
    QString text() const override;
};

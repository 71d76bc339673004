#pragma once

// The operator's editing centre ("x: %@ y: %@"), with one observing formatter made at
// its first text and kept, as the size read-out does.

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

class HVOperatorCenterDecoration : public HVOperatorTextDecoration {
public:
    HVOperatorCenterDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    QString text() const override;
};

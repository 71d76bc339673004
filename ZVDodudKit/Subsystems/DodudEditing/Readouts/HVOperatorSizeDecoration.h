#pragma once

// The size of the operator during a resize ("w: %@ h: %@"). It makes one observing
// formatter at its first text and keeps it: a change of the units preference during
// the drag shows in the next text.

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

class HVOperatorSizeDecoration : public HVOperatorTextDecoration {
public:
    HVOperatorSizeDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    QString text() const override;
};

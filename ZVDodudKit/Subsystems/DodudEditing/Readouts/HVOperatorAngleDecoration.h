#pragma once

// The operator's editing angle in degrees with one decimal ("45.0°"). Not localised:
// the number is written the same in every locale.

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

class HVOperatorAngleDecoration : public HVOperatorTextDecoration {
public:
    HVOperatorAngleDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    QString text() const override;
};

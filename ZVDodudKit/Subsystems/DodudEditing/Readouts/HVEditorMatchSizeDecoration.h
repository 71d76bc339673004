/*
 * Declares a text read-out that holds no data of its own and overrides only the class information
 * and the text, so the base class does the rest.
 */
#pragma once

// The "Match Size" read-out (its tag would be "MtSz").

#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorTextDecoration.h>

#include <Platform/Core/ClassInfo.h>

#include <QString>

class HVEditorMatchSizeDecoration : public HVOperatorTextDecoration {
public:
    HVEditorMatchSizeDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    QString text() const override;
};

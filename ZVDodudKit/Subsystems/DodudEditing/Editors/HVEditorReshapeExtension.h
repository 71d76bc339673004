#pragma once

// The path commands of an element editor whose element has an editable outline (a
// shape, panel, caption or lettering): smooth and sharpen the outline, and start and end
// reshaping, which swaps the resize and rotation handles for the reshape handles.
// Commands take the sender as the action router sends them.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorExtension.h>

#include <Platform/Core/ClassInfo.h>

#include <memory>

class HVElementEditor;

class HVEditorReshapeExtension : public HVOperatorExtension {
public:
    HVEditorReshapeExtension() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The operator as an element editor, or null.
    std::shared_ptr<HVElementEditor> editor() const;

    // A copy of the element's outline smoothed (sharpened), handed back with replacePath;
    // nothing for an element without an outline of its own.
    void smoothPath(QObject* sender);
    void sharpenPath(QObject* sender);
    // Library shapes become editable paths; reshape handles on, resize and rotation off.
    void startReshape(QObject* sender);
    // Reshape handles off, resize and rotation on.
    void endReshape(QObject* sender);
    // Smoothing and sharpening for everything but lettering; starting and ending reshape
    // always; nothing else.
    bool canPerformAction(const QString& action, QObject* sender) override;
};

#pragma once

// What a text view asks of and tells its delegate. Every request has a default, so a
// delegate implements only what it needs.

#include <Platform/Core/Geometry.h>

#include <QString>

namespace platform {

class TextView;
class UndoManager;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Whether the user's edit may go ahead.
    virtual bool textViewShouldChangeTextInRange(TextView*, Range, const QString&) { return true; }
    // After each user edit, and after each change of the selection that has settled.
    virtual void textDidChange(TextView*) {}
    virtual void textViewDidChangeSelection(TextView*) {}
    // The undo manager of the document the text belongs to (none: the view's own).
    virtual UndoManager* undoManagerForTextView(TextView*) { return nullptr; }
};

}  // namespace platform

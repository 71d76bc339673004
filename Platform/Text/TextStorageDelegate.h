#pragma once

// What a text storage tells its delegate around the processing of each batch of edits.
// Both have defaults, so a delegate implements only what it needs. The delegate may
// change attributes in the did-process call; those changes join the batch that the
// layout managers then hear of.

namespace platform {

class TextStorage;

class TextStorageDelegate {
public:
    virtual ~TextStorageDelegate() = default;
    virtual void textStorageWillProcessEditing(TextStorage& textStorage) { (void)textStorage; }
    virtual void textStorageDidProcessEditing(TextStorage& textStorage) { (void)textStorage; }
};

}  // namespace platform

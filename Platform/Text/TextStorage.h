#pragma once

// The text storage: an attributed string that the layout managers lay out. Every edit
// passes through the two primitives of AttributedString, which record what changed;
// at the end of the outermost editing batch (or at once outside a batch) the storage
// processes the edits: it tells its delegate, fixes the attributes of the edited range,
// and tells each of its layout managers which characters changed.
//
// The storage owns its layout managers (as the platform's storage retains them); each
// layout manager knows its storage weakly. Made with std::make_shared.

#include <Platform/Core/Object.h>
#include <Platform/Text/AttributedString.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class LayoutManager;
class TextStorageDelegate;

// What an edit changed, as a mask.
enum TextStorageEditActions : std::uint32_t {
    NSTextStorageEditedAttributes = 1,
    NSTextStorageEditedCharacters = 2,
};

class TextStorage : public Object, public AttributedString {
public:
    TextStorage() = default;
    explicit TextStorage(const AttributedString& string);
    explicit TextStorage(const QString& string, const ValueMap& attributes = {});
    // A storage has identity (its layout managers point to it): make a new one from its
    // characters and attributes instead.
    TextStorage(const TextStorage&) = delete;
    ~TextStorage() override;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Layout managers, in the order added. Adding one that is already there does nothing.
    const std::vector<std::shared_ptr<LayoutManager>>& layoutManagers() const { return m_layoutManagers; }
    void addLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager);
    void removeLayoutManager(const LayoutManager* layoutManager);

    // The delegate is not owned.
    void setDelegate(std::weak_ptr<TextStorageDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TextStorageDelegate> delegate() const { return m_delegate.lock(); }

    using AttributedString::replaceCharactersInRange;
    void replaceCharactersInRange(Range range, const QString& string) override;
    void setAttributes(const ValueMap& attributes, Range range) override;
    void beginEditing() override;
    void endEditing() override;

    // Records a change: `range` is the changed range before the change (characters) or
    // the range whose attributes changed; `delta` the change in length. Processes the
    // edits at once unless a batch is open.
    void edited(std::uint32_t editedMask, Range range, std::int64_t delta);
    // The pending (or, while processing, the current) changes: the mask, the range in
    // today's characters that covers every change, and the total change in length.
    std::uint32_t editedMask() const { return m_editedMask; }
    Range editedRange() const { return m_editedRange; }
    std::int64_t changeInLength() const { return m_changeInLength; }

    // Tells the delegate, fixes attributes, tells the layout managers.
    virtual void processEditing();

    QString description() const override { return AttributedString::description(); }
    std::size_t hash() const override { return AttributedString::hash(); }

private:
    std::vector<std::shared_ptr<LayoutManager>> m_layoutManagers;
    std::weak_ptr<TextStorageDelegate> m_delegate;
    std::uint32_t m_editedMask = 0;
    Range m_editedRange;
    std::int64_t m_changeInLength = 0;
    bool m_processing = false;
};

}  // namespace platform

/*
 * Supplies the two partners an image well needs in a test: the object its binding reads and
 * writes, and the delegate it puts its questions to. The delegate answers from one list by
 * collection and item index. Both keep public counters and settings, which a test reads or changes
 * directly between steps.
 */
#pragma once

// A model value for the wells to be bound to (a texture setting whose writes are
// counted and undoable), and a collection-well delegate with collections of photos and
// the shipped stamps and textures, whose represented objects are the files' paths.

#include "BrowserFixtures.h"

#include <ZVAppKit/Wells/ZVImageCollectionWellDelegate.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/UndoManager.h>

#include <map>

namespace tftest {

// Works with no undo manager as well, in which case writes are counted and announced but cannot be
// undone.
class TextureSettings : public platform::Object {
public:
    explicit TextureSettings(std::shared_ptr<platform::UndoManager> undo = nullptr) : m_undo(std::move(undo)) {}
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    platform::Value texture() const { return m_texture; }
    void setTexture(platform::Value texture);
    // Goes up on every call of setTexture, whether it comes from a test, a binding or an undo.
    // Tests set it back to 0 themselves.
    int writes = 0;

private:
    std::shared_ptr<platform::UndoManager> m_undo;
    platform::Value m_texture;
};

struct Collection {
    QString title;
    std::vector<QString> paths;
};

// Indexes arrive as signed numbers and are used without a range check, so callers must stay within
// the counts given here.
class CollectionsDelegate : public ZVImageCollectionWellDelegate {
public:
    explicit CollectionsDelegate(std::vector<Collection> collections);
    // Photos, stamps, textures.
    static std::vector<Collection> standardCollections();

    std::size_t countOfCollectionsForImageCollectionWell(ZVImageCollectionWell&) override { return collections.size(); }
    QString imageCollectionWellLabelForCollectionAtIndex(ZVImageCollectionWell&, long long c) override
    {
        return collections[std::size_t(c)].title;
    }
    std::shared_ptr<platform::Image> imageCollectionWellImageForCollectionAtIndex(ZVImageCollectionWell&,
                                                                                  long long c) override;
    long long imageCollectionWellCountOfItemsForCollectionAtIndex(ZVImageCollectionWell&, long long c) override
    {
        return (long long)(collections[std::size_t(c)].paths.size());
    }
    QString imageCollectionWellLabelForItemAtIndex(ZVImageCollectionWell&, long long item, long long c) override;
    std::shared_ptr<platform::Image> imageCollectionWellImageForItemAtIndex(ZVImageCollectionWell&, long long item,
                                                                            long long c) override;
    platform::Value imageCollectionWellRepresentedObjectForItemAtIndex(ZVImageCollectionWell&, long long item,
                                                                      long long c) override
    {
        return platform::Value(collections[std::size_t(c)].paths[std::size_t(item)]);
    }
    void selectionChangedForImageCollectionWell(ZVImageCollectionWell&) override { ++changes; }

    std::optional<std::uint64_t> imageViewValidateDrop(ZVDroppableImageView&, const platform::DraggingInfo&) override
    {
        return dropAnswer;
    }
    std::optional<bool> imageViewAcceptDrop(ZVDroppableImageView&, const platform::DraggingInfo&) override
    {
        ++dropsTaken;
        return true;
    }

    std::vector<Collection> collections;
    int changes = 0;
    // Empty until a test sets it, which means the question of a drop is left unanswered; that is
    // different from answering with no operation.
    std::optional<std::uint64_t> dropAnswer;
    int dropsTaken = 0;

private:
    // Loaded pictures by path, so repeated requests for an item get the same object and the file
    // is read once if it loads.
    std::map<QString, std::shared_ptr<platform::Image>> m_pictures;
};

}  // namespace tftest

#pragma once

// The collections of pictures a collection palette offers; every request is required.

#include <QString>

#include <cstddef>
#include <memory>

namespace platform {
class Image;
}

class ZVImageCollectionPaletteDataSource {
public:
    virtual ~ZVImageCollectionPaletteDataSource() = default;
    virtual std::size_t countOfCollections() = 0;
    virtual QString labelForCollectionAtIndex(long long collection) = 0;
    // The small picture beside the title in the pull-down.
    virtual std::shared_ptr<platform::Image> imageForCollectionAtIndex(long long collection) = 0;
    virtual long long countOfItemsForCollectionAtIndex(long long collection) = 0;
    virtual QString labelForItemAtIndex(long long item, long long collection) = 0;
    virtual std::shared_ptr<platform::Image> imageForItemAtIndex(long long item, long long collection) = 0;
};

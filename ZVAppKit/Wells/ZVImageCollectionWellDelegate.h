/*
 * An abstract interface that supplies a collection well with the contents of its pop-up palette
 * and hears about picks. Contents form two levels: a call about an item takes the item's index
 * first and its collection's index second. The well passes itself to each call, so one object can
 * serve several wells and tell them apart.
 */
#pragma once

// What a collection well asks its delegate for the collections of its palette (every
// collection request is required) and tells it after a pick (optional).

#include <ZVAppKit/Wells/ZVDroppableImageViewDelegate.h>

#include <QString>

#include <cstddef>

class ZVImageCollectionWell;

namespace platform {
class PopUpButtonCell;
}

class ZVImageCollectionWellDelegate : public ZVDroppableImageViewDelegate {
public:
    // The count is unsigned while the indexes passed back are signed, so convert before comparing
    // the two.
    virtual std::size_t countOfCollectionsForImageCollectionWell(ZVImageCollectionWell& well) = 0;
    virtual QString imageCollectionWellLabelForCollectionAtIndex(ZVImageCollectionWell& well, long long collection) = 0;
    virtual std::shared_ptr<platform::Image> imageCollectionWellImageForCollectionAtIndex(ZVImageCollectionWell& well,
                                                                                          long long collection) = 0;
    virtual long long imageCollectionWellCountOfItemsForCollectionAtIndex(ZVImageCollectionWell& well,
                                                                         long long collection) = 0;
    virtual QString imageCollectionWellLabelForItemAtIndex(ZVImageCollectionWell& well, long long item,
                                                           long long collection) = 0;
    virtual std::shared_ptr<platform::Image> imageCollectionWellImageForItemAtIndex(ZVImageCollectionWell& well,
                                                                                    long long item, long long collection) = 0;
    // Gives the value an item stands for, apart from the picture and label that only show it.
    virtual platform::Value imageCollectionWellRepresentedObjectForItemAtIndex(ZVImageCollectionWell& well,
                                                                              long long item, long long collection) = 0;
    // Optional.
    virtual void imageCollectionWellCustomizeCollectionMenu(ZVImageCollectionWell&, platform::PopUpButtonCell&) {}
    // The empty body lets a delegate that needs no news of picks leave this out.
    virtual void selectionChangedForImageCollectionWell(ZVImageCollectionWell&) {}
};

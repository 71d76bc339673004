// The thumbnail queue's way of using the page imager: a worker renders a deep copy of a
// page while the main thread goes on editing the page itself.

#include "ImagerTestComic.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class HVPageImagerThreadTest : public modeltest::ModelTest {};

TEST_F(HVPageImagerThreadTest, AWorkerRendersADeepCopyWhileThePageIsEdited)
{
    imagertest::ImagerTestComic sample;
    Dodud& comic = *sample.comic();
    const std::shared_ptr<Page> page = sample.page;
    // A copy belongs to no comic and so shows no master page: compare like with like.
    page->setUseMasterPage(false);
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    undo->setGroupsByEvent(false);
    comic.setUndoManager(undo);
    comic.beginUndoTracking();

    const Rect frame = sample.pageRect();
    HVPageImager mainImager(frame, sample.comic());
    mainImager.setHighRes(true);
    const QImage before = mainImager.nsimageForPage(page).copy();
    ASSERT_FALSE(before.isNull());
    const std::shared_ptr<Page> copy = page->deepCopy();

    std::atomic<bool> done{false};
    std::vector<QImage> pictures, images;
    std::thread worker([&, comicLink = sample.comic()] {
        HVPageImager imager(frame, comicLink);
        imager.setHighRes(true);
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(imager.nsimageForPage(copy));
            const std::shared_ptr<ZVImage> image = imager.zvimageForPage(copy, false);
            images.push_back(image ? image->CGImage() : QImage());
        }
        done = true;
    });
    // Meanwhile the page changes in every way: geometry, overrides, styles, the list.
    int round = 0;
    while (!done) {
        undo->beginUndoGrouping();
        for (const auto& element : Element::ElementList(page->elements())) {
            element->moveToPoint(Point(100 + round % 50, 200 + round % 70));
            element->setValueForKey(Value(float(round % 10) / 10.0f), StyleFillOpacity);
            if (const std::shared_ptr<StyleDef> style = element->styleDef())
                style->setValueForKey(Value(float(1 + round % 5)), StyleStrokeWidth);
        }
        auto added = std::make_shared<Element>(Size(30, 30), page->elements().front()->styleDef());
        comic.addElementToElement(added, page);
        if (round % 2)
            comic.removeElementsFromOwners({added});
        undo->endUndoGrouping();
        ++round;
    }
    worker.join();
    EXPECT_GT(round, 0);
    ASSERT_EQ(pictures.size(), 3u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_TRUE(pictures[i] == before) << "the copy's picture is the page's before the edits (" << i << ")";
        EXPECT_TRUE(images[i] == before) << i;
    }
    EXPECT_FALSE(mainImager.nsimageForPage(page) == before) << "the page itself did change";
    comic.endUndoTracking();
}

}  // namespace

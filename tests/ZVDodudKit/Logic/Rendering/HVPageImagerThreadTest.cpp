// The thumbnail queue's way of using the page imager: a worker renders a deep copy of a
// page while the main thread goes on editing the page itself.

#include "ImagerTestComic.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <tests/support/ConcurrentPageEditor.h>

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
    modeltest::ConcurrentPageEditor editor(comic);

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
    const int round = editor.editUntil(page, done);
    worker.join();
    EXPECT_GT(round, 0);
    ASSERT_EQ(pictures.size(), 3u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_TRUE(pictures[i] == before) << "the copy's picture is the page's before the edits (" << i << ")";
        EXPECT_TRUE(images[i] == before) << i;
    }
    EXPECT_FALSE(mainImager.nsimageForPage(page) == before) << "the page itself did change";
}

}  // namespace

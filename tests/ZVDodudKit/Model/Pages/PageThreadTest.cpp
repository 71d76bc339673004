/*
 * Checks that a deep copy can be drawn on a worker thread while the original page is edited on the
 * test's own thread. A picture taken before the edits is the reference for each drawing of the
 * copy.
 */
#include "SampleComic.h"

#include <ZVDodudKit/Model/Panels/Panel.h>

#include <tests/support/ConcurrentPageEditor.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

class PageThreadTest : public modeltest::ModelTest {
protected:
    static QImage draw(Page& page)
    {
        drawingtest::Canvas canvas(612, 792);
        canvas.context().drawsMasterPage = false;   // a copy is in no comic: no master page
        const Rect frame = page.frame();
        page.drawBackgroundInRect(frame, canvas.context());
        page.drawElements(page.elementsToDraw(), frame, canvas.context());
        page.drawForegroundInRect(frame, canvas.context());
        return canvas.bitmap().image().copy();
    }
};

}  // namespace

TEST_F(PageThreadTest, AWorkerDrawsADeepCopyWhileThePageIsEdited)
{
    pagetest::SampleComic sample;
    Dodud& comic = *sample.comic();
    modeltest::ConcurrentPageEditor editor(comic);
    const std::shared_ptr<Page> page = sample.pages[0];
    const QImage before = draw(*page);
    // The copy is made before the worker starts, so copying never overlaps with the edits.
    const std::shared_ptr<Page> copy = page->deepCopy();

    std::atomic<bool> done{false};
    std::vector<QImage> drawn;
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i)
            drawn.push_back(draw(*copy));
        // Set last, so the edits go on until all four drawings are finished.
        done = true;
    });
    // Meanwhile the original changes in every way: geometry, overrides, styles, the list.
    const int round = editor.editUntil(page, done);
    // The worker alone fills the list of images, so it may be read only after the join.
    worker.join();
    ASSERT_EQ(drawn.size(), 4u);
    for (const QImage& image : drawn)
        EXPECT_TRUE(image == before) << "the copy looks like the page before the edits";
    // Without at least one round of edits the comparison would prove nothing.
    EXPECT_GT(round, 0);
}

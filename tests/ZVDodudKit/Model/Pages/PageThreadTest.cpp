#include "SampleComic.h"

#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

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
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    undo->setGroupsByEvent(false);
    comic.setUndoManager(undo);
    comic.beginUndoTracking();
    const std::shared_ptr<Page> page = sample.pages[0];
    const QImage before = draw(*page);
    const std::shared_ptr<Page> copy = page->deepCopy();

    std::atomic<bool> done{false};
    std::vector<QImage> drawn;
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i)
            drawn.push_back(draw(*copy));
        done = true;
    });
    // Meanwhile the original changes in every way: geometry, overrides, styles, the list.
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
    ASSERT_EQ(drawn.size(), 4u);
    for (const QImage& image : drawn)
        EXPECT_TRUE(image == before) << "the copy looks like the page before the edits";
    EXPECT_GT(round, 0);
    comic.endUndoTracking();
}

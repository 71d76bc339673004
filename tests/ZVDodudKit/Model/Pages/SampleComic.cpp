/*
 * Builds a three-page comic in memory for drawing tests to render. The constructor first gives the
 * comic a master page with its stripe, then registers one photo, adds three empty pages and fills
 * them block by block. Small helpers turn a frame and colours into shapes and panels, and a lambda
 * makes the photo elements, which share a single image handle. Elements are put on their page
 * before they are grouped there.
 */
#include "SampleComic.h"

#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <tests/support/TestPaths.h>

using namespace platform;

namespace pagetest {

namespace {

// Takes channels from 0 to 255. Dividing by 255.0 keeps the fraction, so 51 becomes 0.2 where
// integer division would give 0.
Color rgb(int r, int g, int b)
{
    return Color::colorWithCalibratedRed(r / 255.0, g / 255.0, b / 255.0, 1);
}

// Elements are placed by their centre, so the frame is split into a size and a midpoint: Rect(36,
// 756, 540, 12) becomes 540 × 12 at (306, 762). With an angle, the frame describes the shape
// before it is turned.
std::shared_ptr<Element> shape(Rect frame, const Color& fill, const Color& stroke, float width, float angle = 0)
{
    auto e = std::make_shared<Element>(frame.size, drawingtest::plainStyle(fill, stroke, width));
    e->setCenter(Point(frame.midX(), frame.midY()));
    e->setAngle(angle);
    return e;
}

std::shared_ptr<Panel> panel(Rect frame, float angle = 0)
{
    auto p = std::make_shared<Panel>(frame.size, drawingtest::plainStyle(rgb(255, 255, 255), rgb(20, 20, 20), 4));
    p->setCenter(Point(frame.midX(), frame.midY()));
    p->setAngle(angle);
    return p;
}

}  // namespace

SampleComic::SampleComic()
{
    Dodud& comic = *pictures.comic;
    // Has to come before the stripe is added, because the next call reads masterPage() as its
    // target.
    comic.setMasterPage(comic.newPage());
    // A stripe along the foot of every page, from the master page.
    comic.addElementToElement(shape(Rect(36, 756, 540, 12), rgb(230, 120, 40), rgb(230, 120, 40), 0), comic.masterPage());

    QImage cat(tftest::sourcePath(QStringLiteral("tests/fixtures/model/chelsea.jpg")));
    // 2835 dots per metre × 0.0254 is about 72 dots per inch, so the picture's size does not
    // depend on the density stored in the file.
    cat.setDotsPerMeterX(2835);
    cat.setDotsPerMeterY(2835);
    const std::shared_ptr<ImageHandle> photo = pictures.add(cat, QStringLiteral("chelsea.png"));
    const auto photoIn = [&](const std::shared_ptr<Page>& page, const std::shared_ptr<Panel>& p, Rect frame) {
        auto e = shape(frame, rgb(200, 200, 200), rgb(0, 0, 0), 0);
        e->setBoolValue(false, StyleStrokeEnabled);
        e->setValueForKey(Value(photo), StyleFillImageID);
        e->setIntValue(2, StyleFillType);       // the picture
        e->setIntValue(1, StyleFillImageMode);  // filling its frame
        // A null panel gives a photo that is drawn unclipped, as on page 2.
        e->setShouldClip(p != nullptr);
        comic.addElementToElement(e, page);
        e->setPanel(p);
        return e;
    };

    for (int i = 0; i < 3; ++i) {
        auto page = comic.newPage();
        comic.addPage(page);
        // Kept in the order of addPage, so pages[0] is the first page added here.
        pages.push_back(page);
    }

    // Page 1: three panels, each with a photo larger than the panel, a speech-like
    // rounded shape, and a group of two shapes.
    {
        const auto& page = pages[0];
        const Rect frames[] = {Rect(36, 36, 540, 300), Rect(36, 352, 262, 380), Rect(314, 352, 262, 380)};
        for (const Rect& f : frames) {
            auto p = panel(f);
            comic.addElementToElement(p, page);
            // The negative inset enlarges the frame and the offset makes the overhang uneven. The
            // first panel, Rect(36, 36, 540, 300), gets a photo at (16, 16) of 620 × 360, which
            // reaches past it on the four sides.
            photoIn(page, p, f.insetBy(-40, -30).offsetBy(20, 10));
        }
        comic.addElementToElement(shape(Rect(380, 60, 170, 70), rgb(255, 255, 230), rgb(0, 0, 0), 2), page);
        auto a = shape(Rect(70, 600, 80, 80), rgb(60, 130, 220), rgb(10, 40, 90), 3);
        auto b = shape(Rect(120, 640, 90, 50), rgb(240, 200, 60), rgb(90, 60, 0), 3, 15);
        comic.addElementToElement(a, page);
        comic.addElementToElement(b, page);
        page->groupElements({a, b});
    }
    // Page 2: one rotated panel with a photo, an unclipped photo above it, a line.
    {
        const auto& page = pages[1];
        auto p = panel(Rect(80, 80, 450, 420), -4);
        comic.addElementToElement(p, page);
        photoIn(page, p, Rect(40, 40, 520, 500));
        // Starts at y = 520, below the panel's unturned bottom edge at 80 + 420 = 500.
        photoIn(page, nullptr, Rect(340, 520, 210, 140));
        auto line = std::make_shared<drawingtest::LineElement>(Size(300, 30), drawingtest::plainStyle(rgb(0, 0, 0), rgb(180, 20, 20), 3));
        line->setCenter(Point(200, 620));
        line->setIntValue(1, StyleStrokeLeftEndPoint);
        line->setIntValue(2, StyleStrokeRightEndPoint);
        comic.addElementToElement(line, page);
    }
    // Page 3: two panels grouped with their photos, and a page that hides the master page.
    {
        const auto& page = pages[2];
        auto top = panel(Rect(36, 36, 540, 340));
        auto bottom = panel(Rect(36, 392, 540, 340), 2);
        comic.addElementToElement(top, page);
        photoIn(page, top, Rect(36, 0, 560, 420));
        comic.addElementToElement(bottom, page);
        photoIn(page, bottom, Rect(0, 380, 600, 380));
        comic.addElementToElement(shape(Rect(420, 420, 120, 120), rgb(150, 60, 170), rgb(40, 0, 60), 5, 30), page);
        page->groupElements({top});
        page->setUseMasterPage(false);
    }
}

}  // namespace pagetest

// A page of photos and stamps in panels, drawn as the page imager draws it, for a person
// to look at: plain, flipped, through a chain, adjusted, a cut-out with a stroke and a
// shadow, turned, and stamps over the panels.

#include "PhotoTestSupport.h"

#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <tests/support/TestPaths.h>

#include <QDir>

#include <cstdio>

using namespace platform;
using phototest::PhotoTest;

class PhotoPageTest : public PhotoTest {
protected:
    std::shared_ptr<Panel> addPanel(Rect frame)
    {
        auto panel = Panel::panelWithStyle(Stylesheet::defaultStyleForType(QStringLiteral("Panel")), frame.size);
        panel->setCenter(Point(frame.midX(), frame.midY()));
        pictures.comic->addElementToElement(panel, page);
        return panel;
    }
    // A photo filling the panel (and a little beyond), clipped by it.
    std::shared_ptr<Image> photoIn(const std::shared_ptr<Panel>& panel, const std::shared_ptr<ImageHandle>& handle)
    {
        const Rect cell = panel->frame();
        const auto picture = handle->image();
        const Rect frame = ZVFitRectInRect(Rect(Point(0, 0), picture->size()), cell.insetBy(-6, -6), true);
        const auto photo = addPhoto(handle, frame);
        photo->setPanel(panel);
        return photo;
    }
};

TEST_F(PhotoPageTest, APageOfPhotosAndStamps)
{
    pictures.comic->setFilterDPI(72);
    const double w = 180, h = 130, gap = 12;
    std::vector<std::shared_ptr<Panel>> panels;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            panels.push_back(addPanel(Rect(gap + column * (w + gap), gap + row * (h + gap), w, h)));

    photoIn(panels[0], coffee);
    photoIn(panels[1], coffee)->setFlippedHorizontalAxis(true);
    photoIn(panels[2], astronaut)->setValueForKey(Value(QStringLiteral("Comic/Halftone")), StyleImageFilterID);
    const auto adjusted = photoIn(panels[3], astronaut);
    adjusted->setSaturation(0);
    adjusted->setContrast(1.6f);
    adjusted->setBrightness(0.05f);

    // A cut-out that stands out of its panel, with a white stroke and a shadow.
    const auto cutout = addPhoto(cutoutPhoto, Rect(panels[4]->frame().midX() - 60, panels[4]->frame().minY() + 5, 120, 120));
    cutout->setShouldClip(false);
    cutout->setBoolValue(true, StyleShadowEnabled);
    cutout->setFloatValue(4, StyleShadowXOffset);
    cutout->setFloatValue(-4, StyleShadowYOffset);
    cutout->setFloatValue(4, StyleShadowBlurRadius);

    const auto turned = photoIn(panels[5], coffee);
    turned->setBoolValue(true, StyleStrokeEnabled);
    turned->resizeToSize(Size(120, 80));
    turned->rotateByDegrees(12);

    const auto stampStyle = Stylesheet::defaultStyleForType(QStringLiteral("Stamp"));
    const Point places[] = {Point(170, 40), Point(560, 265)};
    const QString names[] = {QStringLiteral("Stamps/Bundled/Stamps_03.png"), QStringLiteral("Stamps/Bundled/Stamps_01.png")};
    for (int i = 0; i < 2; ++i) {
        auto stamp = std::make_shared<Stamp>(pictures.store->imageWithName(names[i]), Size(80, 80), stampStyle);
        stamp->moveToPoint(places[i]);
        pictures.comic->addElementToElement(stamp, page);
    }

    const double pageW = 3 * w + 4 * gap, pageH = 2 * h + 3 * gap;
    drawingtest::Canvas canvas(int(pageW), int(pageH), 2);
    canvas.context().drawingScale = 2;
    canvas.bitmap().setFillColor(RGBAColor{1, 1, 1, 1});
    canvas.bitmap().fillRect(Rect(0, 0, pageW, pageH));
    page->drawElementsInRect(Rect(0, 0, pageW, pageH), canvas.context());

    // Inside the first panel the photo shows; the gutters stay white.
    const tftest::Pixel gutter = canvas.pixel(int(gap / 2) * 2, 200);
    EXPECT_TRUE(tftest::pixelNear(gutter, tftest::Pixel{255, 255, 255, 255}, 2));

    QDir().mkpath(tftest::buildPath(QStringLiteral("contact-sheets")));
    const QString file = tftest::contactSheetPath(QStringLiteral("photos-and-stamps.png"));
    ASSERT_TRUE(canvas.bitmap().image().copy().save(file));
    std::printf("photo page: %s\n", qPrintable(file));
}

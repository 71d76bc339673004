/*
 * Builds the sample comic in one constructor, placing things by the page's width and height. The
 * master page comes first, then the panels with their photos, then text and shapes, and later
 * elements lie over earlier ones. Photos are added through the picture comic, which also holds the
 * comic itself. Pointers to some elements stay in the fields so that tests can pick them out. A
 * missing font or photo is reported as a test failure, but the building goes on.
 */
#include "ImagerTestComic.h"

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <tests/support/TestPaths.h>

using namespace platform;

namespace imagertest {

namespace {

Color rgb(int r, int g, int b)
{
    return Color::colorWithCalibratedRed(r / 255.0, g / 255.0, b / 255.0, 1);
}

// A face that is not installed is replaced by DejaVuSans at the same size, so a text may be set in
// another face without a failure. Only when that one is missing too does the check fail, and a
// null font is then returned.
Font font(const char* name, double size)
{
    Font f = Font::fontWithName(QString::fromLatin1(name), size);
    if (f.isNull())
        f = Font::fontWithName(QStringLiteral("DejaVuSans"), size);
    EXPECT_FALSE(f.isNull()) << "DejaVu Sans is not installed";
    return f;
}

// Lets an element be made with a size of 1 by 1 and then given its real frame. It returns the same
// element with its own type, so it can be wrapped round the call that makes it.
template <class E>
std::shared_ptr<E> placed(std::shared_ptr<E> element, Rect frame)
{
    element->setSize(frame.size);
    element->setCenter(Point(frame.midX(), frame.midY()));
    return element;
}

}  // namespace

QImage photo(const char* name)
{
    QImage image(tftest::sourcePath(QStringLiteral("tests/fixtures/")) + QString::fromLatin1(name));
    EXPECT_FALSE(image.isNull()) << name;
    // 2835 dots per metre is 72 to the inch (2835 * 0.0254 = 72.0), so one pixel measures one
    // point whatever resolution the file states.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

Rect ImagerTestComic::pageRect() const
{
    return pictures.comic->pageRect();
}

ImagerTestComic::ImagerTestComic()
{
    Dodud& comic = *pictures.comic;
    const Rect r = comic.pageRect();
    const double w = r.size.width, h = r.size.height;

    // The master page: an orange stripe along the foot and a small caption on it.
    comic.setMasterPage(comic.newPage());
    // From 30 to 18 points above the foot. The imager's tests look for its colour 24 points above
    // the foot, so the stripe and those tests have to move together.
    auto stripe = placed(std::make_shared<Shape>(Size(1, 1), drawingtest::plainStyle(rgb(230, 120, 40), rgb(230, 120, 40), 0)),
                         Rect(36, h - 30, w - 72, 12));
    comic.addElementToElement(stripe, comic.masterPage());
    auto footer = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    footer->changeValue(font("DejaVuSans", 9).toValue(), StyleFontFont);
    auto credit = Caption::captionWithStyleAndText(footer, QStringLiteral("TOONFOLD PRESS"));
    // Off to the right, because the subset test expects bare page in the middle, 50 points above
    // the foot.
    credit->moveToPoint(Point(w - 90, h - 45));
    comic.addElementToElement(credit, comic.masterPage());

    page = comic.newPage();
    comic.addPage(page);

    const auto panelStyle = [&] { return drawingtest::plainStyle(rgb(255, 255, 255), rgb(20, 20, 20), 4); };
    const auto addPanel = [&](Rect frame) {
        auto panel = placed(std::make_shared<Panel>(Size(1, 1), panelStyle()), frame);
        comic.addElementToElement(panel, page);
        return panel;
    };
    const auto addPhoto = [&](const char* file, const std::shared_ptr<Panel>& panel, Rect frame) {
        // The picture is named by the last part of its path: "photos/coffee-240.jpg" becomes
        // "coffee-240.jpg".
        const std::shared_ptr<ImageHandle> handle = pictures.add(photo(file), QString::fromLatin1(file).section('/', -1));
        auto image = std::make_shared<Image>(frame.size, Stylesheet::defaultStyleForType(QStringLiteral("Image")));
        image->setImageHandle(handle);
        image->setCenter(Point(frame.midX(), frame.midY()));
        // A photo is an element of the page, next to its panel and not inside it; setPanel makes
        // the link between the two.
        comic.addElementToElement(image, page);
        image->setPanel(panel);
        ++photoCount;
        return image;
    };

    // A wide panel across the top, two below it.
    const double gutter = 14, left = 36, top = 36, inner = w - 72;
    const Rect wide(left, top, inner, (h - 72) * 0.42);
    // On a page of 612 by 792 the wide panel is 540 by 302.4 and ends at 338.4. This one is then
    // 263 wide and runs from 352.4 to 732; the last 24 points taken off leave room for the master
    // page's stripe.
    const Rect lower(left, wide.maxY() + gutter, (inner - gutter) / 2, h - 72 - wide.size.height - gutter - 24);
    // Moved by 263 + 14 = 277, which brings its right edge to the same margin as the wide panel's.
    const Rect right = lower.offsetBy(lower.size.width + gutter, 0);
    auto p1 = addPanel(wide);
    // Negative insets make the photo larger than its panel: 20 points at each side and 40 above
    // and below. The shift of 10 then leaves 10 over on the left and 30 on the right.
    addPhoto("photos/coffee-240.jpg", p1, wide.insetBy(-20, -40).offsetBy(10, 0));
    auto p2 = addPanel(lower);
    addPhoto("model/chelsea.jpg", p2, Rect(lower.minX() - 60, lower.minY() - 10, lower.size.height * 1.5, lower.size.height + 20));
    auto p3 = addPanel(right);
    addPhoto("photos/astronaut-256.jpg", p3, right.insetBy(-10, -10));

    // A balloon of two bubbles in the top panel.
    auto balloonStyle = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    balloonStyle->changeValue(font("ComicNeue-Regular", 12).toValue(), StyleFontFont);
    balloonStyle->changeValue(Value(std::int32_t(1)), StyleTextHorizontalJustification);
    auto b = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, balloonStyle, QStringLiteral("Is that coffee for me?"));
    b->moveToPoint(Point(wide.minX() + 110, wide.minY() + 60));
    auto second = std::make_shared<Bubble>(Size(90, 44), b->type(), b);
    b->addElement(second);
    // The order counts: the text is set, takes its look from the style, is laid out, and only then
    // does the bubble take its size from the layout. The 90 by 44 above is just a start.
    second->setString(AttributedString(QStringLiteral("Hands off.")));
    second->updateStringFromStyle();
    second->moveToPoint(Point(wide.minX() + 210, wide.minY() + 120));
    second->relayoutText();
    second->resizeToFitLayout();
    comic.addElementToElement(b, page);
    balloon = b;

    // A caption on the lower-left panel's top edge.
    auto captionStyle = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    captionStyle->changeValue(font("DejaVuSans", 11).toValue(), StyleFontFont);
    auto c = Caption::captionWithStyleAndText(captionStyle, QStringLiteral("Meanwhile, on the night shift..."));
    // The point is the caption's centre, so half its size plus 8 puts its corner 8 points inside
    // the panel. The size depends on the text and is known only once the caption is made.
    c->moveToPoint(Point(lower.minX() + c->size().width / 2 + 8, lower.minY() + c->size().height / 2 + 8));
    comic.addElementToElement(c, page);
    caption = c;

    // Lettering across the lower-right panel.
    auto letteringStyle = Stylesheet::defaultStyleForType(QStringLiteral("Lettering"));
    auto l = std::make_shared<Lettering>(Size(200, 70), letteringStyle, QStringLiteral("KAPOW!"));
    // Set on the element itself, where the balloon and the caption have their font in the style.
    l->setValueForKey(font("DejaVuSans-Bold", 44).toValue(), StyleFontFont);
    l->moveToPoint(Point(right.midX(), right.maxY() - 60));
    l->setAngle(-12);
    comic.addElementToElement(l, page);
    lettering = l;

    // A star, and a faded group of two shapes over the lower-left panel.
    auto star = placed(std::make_shared<Shape>(Size(1, 1), drawingtest::plainStyle(rgb(250, 220, 40), rgb(120, 60, 0), 3),
                                               Shape::kShapeTypeStar),
                       Rect(right.maxX() - 80, right.minY() + 10, 70, 70));
    comic.addElementToElement(star, page);
    auto a = placed(std::make_shared<Shape>(Size(1, 1), drawingtest::plainStyle(rgb(60, 130, 220), rgb(10, 40, 90), 3),
                                            Shape::kShapeTypeOval),
                    Rect(lower.minX() + 30, lower.maxY() - 110, 90, 90));
    // Overlaps the oval from 80 to 120 points right of the panel's edge, so the group's fading has
    // a place where its two members meet.
    auto d = placed(std::make_shared<Shape>(Size(1, 1), drawingtest::plainStyle(rgb(220, 50, 60), rgb(90, 0, 10), 3),
                                            Shape::kShapeTypeDiamond),
                    Rect(lower.minX() + 80, lower.maxY() - 90, 80, 70));
    comic.addElementToElement(a, page);
    comic.addElementToElement(d, page);
    auto g = page->groupElements({a, d});
    // Only the group is faded; the two shapes keep their own opacity.
    g->setValueForKey(Value(0.5f), StyleCompositeOpacity);
    group = g;
}

}  // namespace imagertest

/*
 * Builds a fixed comic step by step and returns it. The stylesheet is completed first, because
 * nearly every element is constructed with a style looked up in it. Each page is then added to the
 * comic before elements are put on it through the comic, while the parts of a balloon or group are
 * put together before the whole goes onto the page. The master page and the template page, which
 * the comic brings along itself, are filled last.
 */
#include <tests/support/ComicWithEveryElementKind.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/ArtGuide.h>
#include <ZVDodudKit/Model/Pages/ArtPage.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pages/PerspectiveArtGuide.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVDodudKit/Model/Text/TextElement.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Text/AttributedString.h>

namespace modeltest {

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Sets the centre and hands back the same pointer with its concrete type, so that an element can
// be built and positioned in one expression.
template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> element, Point center)
{
    element->setCenter(center);
    return element;
}

}  // namespace

std::shared_ptr<Dodud> comicWithEveryElementKind()
{
    const std::shared_ptr<PageFormat> a4 = PageFormat::pageFormatWithName(QStringLiteral("A4"));
    // The format is dereferenced only when it was found by name; otherwise the comic gets the
    // default format.
    const std::shared_ptr<Dodud> comic = a4 ? Dodud::newDodudWithPageFormat(*a4) : Dodud::newDodud();
    Stylesheet& styles = *comic->stylesheet();
    // Adds a default style only for the types that have no styles yet; those the new comic came
    // with stay as they are. This must run before the first lookup below.
    for (const QString& type : Stylesheet::styleTypes())
        if (!styles.stylesForType(type))
            styles.addStyle(Stylesheet::defaultStyleForType(type), type);
    // Looks up the default style of a type anew at each call.
    const auto style = [&](const QString& type) { return styles.styleWithName(StyleNameDefault, type); };

    // The first page: a panel of a drawn outline and what a page usually holds.
    const std::shared_ptr<Page> page = comic->newPage();
    comic->addPage(page);
    // The size matches the outline drawn below, whose points span 40 to 280 across and 40 to 200
    // down: 240 by 160.
    auto panel = std::make_shared<Panel>(Size(240, 160), style(QStringLiteral("Panel")));
    auto outline = std::make_shared<Path>();
    for (const Point p : {Point(40, 40), Point(280, 50), Point(270, 200), Point(50, 190)})
        outline->addNode(PathNode::nodeWithPoint(p));
    // Joins the last node (50, 190) back to the first (40, 40); without it the fourth side would
    // be missing.
    outline->setClosed(true);
    panel->replacePath(outline);
    comic->addElementToElement(panel, page);

    // The picture covers 60 to 260 across and 45 to 195 down. Its corner (260, 45) lies outside
    // the panel, whose edge runs at about y = 49 there, so the clipping has something to cut off.
    auto picture = placed(std::make_shared<Image>(Size(200, 150), style(QStringLiteral("Image"))), Point(160, 120));
    picture->setImageHandle(comic->imageManager()->imageWithName(QStringLiteral("DefaultImage.jpg")));
    picture->setShouldClip(true);
    // The picture only refers to the panel that clips it; its owner is the page, as for the panel
    // itself.
    picture->setPanel(panel);
    comic->addElementToElement(picture, page);

    auto caption = placed(std::make_shared<Caption>(Size(120, 40), style(QStringLiteral("Caption"))), Point(100, 60));
    // Holds quotes, an ampersand and angle brackets, which a writer of XML has to escape, and a
    // reader must give back unchanged.
    caption->setString(platform::AttributedString(QStringLiteral("Meanwhile, \"downtown\" & <later>...")));
    comic->addElementToElement(caption, page);
    auto text = placed(std::make_shared<TextElement>(Size(160, 50), style(QStringLiteral("Caption"))), Point(300, 400));
    // The line break has to survive a round trip too.
    text->setString(platform::AttributedString(QStringLiteral("Plain text\nover two lines")));
    comic->addElementToElement(text, page);

    auto balloon = Balloon::balloonWithTypeStyleAndText(kBalloonTypeSpeech, style(QStringLiteral("Balloon")),
                                                        QStringLiteral("Where is everyone?"));
    // The bubble is told its balloon in the constructor and is still added to it below; the two
    // calls set up the two directions of the link.
    auto second = std::make_shared<Bubble>(Size(120, 50), kBalloonTypeThought, balloon);
    second->setCenter(Point(420, 160));
    balloon->addElement(second);
    // Moved only once the second bubble is in, so that the move acts on the complete balloon.
    balloon->moveToPoint(Point(380, 120));
    // Set on the balloon itself and not on its style, so the comic holds a value that belongs to
    // one element.
    balloon->setFloatValue(2.5f, StyleStrokeWidth);
    comic->addElementToElement(balloon, page);

    auto lettering = Lettering::letteringWithStyleAndText(style(QStringLiteral("Lettering")), QStringLiteral("KRAKOOM!"));
    lettering->moveToPoint(Point(300, 600));
    comic->addElementToElement(lettering, page);

    auto rectangle = placed(std::make_shared<Shape>(Size(60, 40), style(QStringLiteral("Shape"))), Point(80, 700));
    // Opacity and angle differ from the oval's, which keeps what its style and constructor give
    // it.
    rectangle->setFloatValue(0.5f, StyleFillOpacity);
    rectangle->setAngle(15);
    auto oval = placed(std::make_shared<Shape>(Size(50, 50), style(QStringLiteral("Shape")), Shape::kShapeTypeOval),
                       Point(160, 700));
    // The group starts with no size and no style. Its shapes are added to it and not to the page,
    // which gives the page a second level of elements.
    auto group = std::make_shared<GroupElement>(Size(), nullptr);
    group->addElement(rectangle);
    group->addElement(oval);
    comic->addElementToElement(group, page);

    // Created with an empty size, since the outline comes from the path set next.
    auto drawn = std::make_shared<Shape>(Size(), style(QStringLiteral("Shape")), Shape::kShapeTypeUser);
    drawn->replacePath(std::make_shared<Path>(Point(400, 700), Point(500, 760)));
    comic->addElementToElement(drawn, page);

    // Fetched first because the stamp takes its picture in the constructor, whereas the image
    // above gets it through a setter.
    const std::shared_ptr<ImageHandle> stampPicture = comic->imageManager()->imageWithName(QStringLiteral("Stamps/Bundled/Stamps_03.png"));
    auto stamp = placed(std::make_shared<Stamp>(stampPicture, Size(80, 80), style(QStringLiteral("Stamp"))), Point(500, 500));
    comic->addElementToElement(stamp, page);

    // An art page with its guides and an art panel.
    auto art = std::make_shared<ArtPage>(comic->pageRect().size, style(QStringLiteral("Page")));
    auto guide = std::make_shared<ArtGuide>();
    guide->setCenter(Point(100, 100));
    auto perspective = std::make_shared<PerspectiveArtGuide>();
    perspective->setCenter(Point(300, 300));
    perspective->setFov(40);
    // Both guides go in with one call, after their positions and the field of view are set.
    art->setArtGuides({guide, perspective});
    // Gives the comic its second page. EditingComic takes the pages at 0 and 1, so the comic has
    // to leave here with at least two.
    comic->addPage(art);
    comic->addElementToElement(placed(std::make_shared<ArtPanel>(Size(300, 200), style(QStringLiteral("Panel"))), Point(200, 200)),
                               art);

    // The master page and the template page.
    comic->addElementToElement(placed(std::make_shared<Caption>(Size(100, 20), style(QStringLiteral("Caption"))), Point(300, 820)),
                               comic->masterPage());
    // Calling front() on an empty list is undefined, so a comic without template pages simply goes
    // without this panel. It is added to the page directly and not through the comic.
    if (!comic->templatePages().empty())
        comic->templatePages().front()->addElement(
            placed(std::make_shared<Panel>(Size(500, 300), style(QStringLiteral("Panel"))), Point(300, 200)));
    return comic;
}

}  // namespace modeltest

// For a person to look at: the first page of the comic fixture as read, beside the same
// page built by hand in today's model, both rendered by the page imager.
// build/contact-sheets/legacy.png.

#include "LegacyTestSupport.h"

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/support/TestPaths.h>

#include <QFont>
#include <QPainter>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

class LegacyContactSheetTest : public legacytest::LegacyTest {};

// Only the position is set here, by putting the element's centre on the frame's centre; the
// element must already have been made with the frame's size. It returns the same object, so making
// and placing fit in one expression.
template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> element, const Rect& frame)
{
    element->moveToPoint(Point(frame.midX(), frame.midY()));
    return element;
}

std::shared_ptr<StyleDef> defaultStyle(const Dodud& comic, const char* type)
{
    return comic.stylesheet()->styleWithName(QStringLiteral("default"), QString::fromLatin1(type));
}

// Page 1 of tests/fixtures/legacy/comic as today's model makes it (frames moved by the
// margins, as the upgrade of an old comic moves them).
std::shared_ptr<Dodud> handMadeComic(const QString& picture, const QString& workingFolder)
{
    std::shared_ptr<Dodud> comic = Dodud::newDodudWithPageFormat(PageFormat());
    comic->imageManager()->setWorkingImageDir(workingFolder);
    // The format is changed as a copy and then handed back through the setter, so the comic's own
    // format object is not altered in place.
    auto format = platform::copyOf(*comic->pageFormat());
    format->setSize(Size(595, 842));
    comic->setPageFormat(format);
    comic->setLeftMargin(18);
    comic->setTopMargin(18);
    comic->setRightMargin(18);
    comic->setBottomMargin(18);
    // Called once the size and all four margins are set, so that it sees the final values
    // together.
    comic->pageFormatChanged();
    const Point m(18, 18);
    // Takes a position without margins and shifts it by them, leaving the size alone: at(40, 440,
    // 515, 360) starts at (58, 458) and has its centre at (315.5, 638).
    const auto at = [m](double x, double y, double w, double h) { return Rect(Point(x + m.x, y + m.y), Size(w, h)); };
    std::shared_ptr<Page> page = comic->newPage();

    const Rect skyFrame = at(40, 440, 515, 360);
    auto sky = placed(Dodud::makePanel(skyFrame.size, defaultStyle(*comic, "Panel")), skyFrame);
    // Four corners with a point between each pair, pushed 10 outwards: the top runs from y 440 to
    // 430 and back to 440. The points are still without margins, so the loop below shifts them as
    // at() does for frames.
    std::array<Point, 8> points = {Point(40, 440), Point(297, 430), Point(555, 440), Point(565, 620),
                                   Point(555, 800), Point(297, 810), Point(40, 800),  Point(30, 620)};
    for (Point& p : points)
        p = Point(p.x + m.x, p.y + m.y);
    sky->setPath(Path::pathFromLegacyPointArray(points, 8));
    // The outline reaches 10 beyond skyFrame on each side, so the geometry is brought up to date
    // after the path is set.
    sky->updateGeometry();
    auto skyFill = ZVGradient::gradientWithStartingColor(platform::Color::colorWithCalibratedRed(0.4, 0.6, 1, 1),
                                                         platform::Color::whiteColor());
    skyFill->setAngle(90);
    sky->setValueForKey(Value(skyFill), u"fill_gradient");
    page->addElement(sky);

    const Rect photoFrame = at(60, 460, 300, 200);
    auto photo = placed(std::make_shared<Image>(photoFrame.size, defaultStyle(*comic, "Image")), photoFrame);
    photo->setImageHandle(comic->imageManager()->trackImageAtLocation(picture, nullptr));
    // The clip switched on in the next line refers to this panel, so the photo needs both
    // settings.
    photo->setPanel(sky);
    photo->setShouldClip(true);
    photo->setBrightness(0.1f);
    page->addElement(photo);

    const Rect redFrame = at(40, 40, 250, 380);
    auto red = placed(Dodud::makePanel(redFrame.size, defaultStyle(*comic, "Panel")), redFrame);
    red->setValueForKey(Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(1, 0, 0, 1))),
                        u"fill_gradient");
    page->addElement(red);

    // The balloon exists before its parts because the bubble and the tail take it in their
    // constructors. Each part is still added to it explicitly.
    auto balloon = std::make_shared<Balloon>(0, defaultStyle(*comic, "Balloon"));
    const Rect bubbleFrame = at(330, 300, 160, 90);
    auto bubble = std::make_shared<Bubble>(bubbleFrame.size, 0, balloon);
    bubble->moveToPoint(Point(bubbleFrame.midX(), bubbleFrame.midY()), true, false);
    balloon->addElement(bubble);
    bubble->setString(platform::AttributedString(
        QStringLiteral("Where is everyone?"),
        {{platform::NSFontAttributeName, platform::Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 14).toValue()}}));
    auto tail = std::make_shared<Tail>(Point(300 + m.x, 250 + m.y), balloon);
    balloon->addElement(tail);
    // The tail starts at the bubble's centre, (428, 363) with the margins, and ends at (318, 268).
    // The bubble must be placed first, and the control points are reset only when both ends are
    // known.
    tail->setStartPoint(bubble->center());
    tail->resetControlPoints();
    // Comes after the bubble and the tail are in their final places, since the balloon's geometry
    // is worked out from them.
    balloon->updateGeometryFromSubcomponents();
    balloon->setValueForKey(Value(true), u"shadow_enabled");
    balloon->setValueForKey(Value(10.0f), u"shadow_yOffset");
    page->addElement(balloon);

    const Rect captionFrame = at(320, 60, 220, 60);
    auto caption = placed(std::make_shared<Caption>(captionFrame.size, defaultStyle(*comic, "Caption")), captionFrame);
    caption->setValueForKey(Value(5.0f), u"text_margin");
    platform::AttributedString text(QStringLiteral("Meanwhile"),
                                    {{platform::NSFontAttributeName, platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12).toValue()}});
    // This run is appended without attributes; only the first word names a font.
    text.appendAttributedString(platform::AttributedString(QStringLiteral(", at the harbour...")));
    caption->setString(text);
    page->addElement(caption);

    const Rect boomFrame = at(330, 150, 200, 80);
    auto boom = std::make_shared<Lettering>(boomFrame.size, defaultStyle(*comic, "Lettering"), QStringLiteral("BOOM!"));
    boom->moveToPoint(Point(boomFrame.midX(), boomFrame.midY()));
    // These points are relative to the middle of the lettering, so the margins are not added: x
    // runs from -100 to 100 over a width of 200. The two points at x 0 reach 55 up and down,
    // further than the corners.
    boom->setPathFromDeformPoints({Point(-100, 40), Point(100, 50), Point(100, -40), Point(-100, -50), Point(0, 55), Point(0, -55)});
    boom->updateGeometry();
    boom->setAngle(10);
    boom->setValueForKey(Value(2.0f), u"stroke_width");
    boom->setValueForKey(platform::Font::fontWithName(QStringLiteral("ComicNeue-Bold"), 48).toValue(), u"font_font");
    page->addElement(boom);

    comic->addPage(page);
    return comic;
}

// Renders the first page only, into a rectangle a quarter larger than the page each way: 595 by
// 842 becomes 743.75 by 1052.5.
QImage render(const std::shared_ptr<Dodud>& comic)
{
    const Rect frame(Point(), comic->pageFormat()->size());
    HVPageImager imager(frame, comic);
    imager.setHighRes(true);
    imager.setIconRect(Rect(0, 0, frame.size.width * 1.25, frame.size.height * 1.25));
    return imager.nsimageForPage(comic->pages().front());
}

TEST_F(LegacyContactSheetTest, TheFixtureAsReadBesideTheSamePageBuiltByHand)
{
    const legacytest::Opened opened = openFolder(copyOfFixture(QStringLiteral("comic")));
    ASSERT_TRUE(opened.dodud);
    // The picture is taken from the source tree, while the working folder is a new one, so the
    // comic built by hand shares no image folder with the copy that was opened.
    const QImage read = render(opened.dodud);
    const QImage made = render(handMadeComic(tftest::sourcePath(QStringLiteral("tests/fixtures/legacy/comic/Images/harbour.jpg")),
                                           newFolder() + QStringLiteral("/Images")));
    // Both pictures are needed from here on, because the sheet's size is computed from theirs.
    ASSERT_FALSE(read.isNull());
    ASSERT_FALSE(made.isNull());

    const int gap = 24, label = 28;
    // Three gaps across, for the left edge, the middle and the right edge; down the sheet come a
    // gap, the label band, the taller picture and another gap. Two pictures of 700 by 1000 would
    // give 1472 by 1076.
    QImage sheet(read.width() + made.width() + 3 * gap, std::max(read.height(), made.height()) + label + 2 * gap,
                 QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 96));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText takes the baseline here, so 18 below the gap keeps the 16-pixel letters inside the
    // 28-pixel label band.
    painter.drawText(gap, gap + 18, QStringLiteral("first-version file, as read"));
    painter.drawText(2 * gap + read.width(), gap + 18, QStringLiteral("the same page built in today's model"));
    painter.drawImage(gap, gap + label, read);
    painter.drawImage(2 * gap + read.width(), gap + label, made);
    // Painting ends before the sheet is saved, so the file gets everything drawn.
    painter.end();
    // The test checks that both pages render and that the sheet is written. Whether the two pages
    // look alike is left to the person who opens it.
    EXPECT_TRUE(sheet.save(tftest::contactSheetPath(QStringLiteral("legacy.png"))));
}

}  // namespace

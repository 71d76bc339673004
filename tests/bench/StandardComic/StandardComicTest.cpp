// The standard test comic: what every page holds, the same comic in every run, and a page
// drawn with every kind of element showing.

#include <bench/support/StandardComic/StandardComic.h>

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>

#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace platform;

namespace {

class StandardComicTest : public modeltest::ModelTest {};

// How many elements of each class stand on the page, sub-elements counted too.
std::map<std::string, int> census(const Page& page)
{
    std::map<std::string, int> counts;
    // Held in a std::function because the lambda calls itself for the sub-elements, which it could
    // not do through an auto variable.
    std::function<void(const Element&)> count = [&](const Element& e) {
        ++counts[e.classInfo().name().toStdString()];
        for (const auto& sub : e.elements())
            count(*sub);
    };
    for (const auto& e : page.elements())
        count(*e);
    return counts;
}

}  // namespace

TEST_F(StandardComicTest, EveryPageHoldsThePanelsPhotosBalloonsCaptionsShapesAndGroup)
{
    // The time is only printed; no expectation depends on it.
    QElapsedTimer timer;
    timer.start();
    const auto comic = tfbench::makeStandardComic();
    std::printf("200 pages made in %lld ms, %zu elements\n", (long long)timer.elapsed(), comic->countOfElements());
    ASSERT_EQ(comic->pages().size(), 200u);

    for (std::size_t n = 0; n < comic->pages().size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        const Page& page = *comic->pages()[n];
        EXPECT_NEAR(page.size().width, 595, 0.5);
        EXPECT_NEAR(page.size().height, 842, 0.5);
        // Not const, because looking up a class the page lacks inserts a zero. That is how pages
        // without lettering compare equal to 0.
        auto counts = census(page);
        EXPECT_EQ(counts["Panel"], 6);
        EXPECT_EQ(counts["Image"], 6);
        EXPECT_EQ(counts["Balloon"], 4);
        EXPECT_EQ(counts["Caption"], 2);
        EXPECT_EQ(counts["Shape"], 2);
        EXPECT_EQ(counts["GroupElement"], 1);
        // n counts from 0, so the lettering stands at n = 9, 19 and so on: 20 of the 200 pages.
        EXPECT_EQ(counts["Lettering"], (n + 1) % 10 == 0 ? 1 : 0);
        // Only the page's top level is visited here, while the census also descends into groups.
        // What a group holds is counted but not looked at one by one.
        for (const auto& e : page.elements()) {
            if (const auto photo = std::dynamic_pointer_cast<Image>(e)) {
                EXPECT_TRUE(photo->isClipped() && photo->panel());
                EXPECT_TRUE(photo->imageHandle());
                // The photo is clipped to its panel, so a smaller frame would leave part of the
                // panel bare.
                EXPECT_TRUE(photo->frame().contains(photo->panel()->frame())) << "the photo covers its panel";
            } else if (const auto balloon = std::dynamic_pointer_cast<Balloon>(e)) {
                EXPECT_GE(balloon->bubbles().size(), 2u);
                EXPECT_LE(balloon->bubbles().size(), 3u);
                EXPECT_EQ(balloon->tails().size(), 1u);
                EXPECT_TRUE(balloon->boolValueForKey(StyleShadowEnabled));
                EXPECT_TRUE(page.frame().contains(balloon->frame())) << "a balloon leaves the page";
            } else if (const auto group = std::dynamic_pointer_cast<GroupElement>(e)) {
                EXPECT_EQ(group->elements().size(), 2u);
            } else if (const auto lettering = std::dynamic_pointer_cast<Lettering>(e)) {
                EXPECT_TRUE(lettering->boolValueForKey(Style3DEnabled));
            }
        }
    }
    // Four pictures, shared by every photo of every page.
    std::set<const ImageHandle*> handles;
    // Handles are told apart by address, so equal pictures loaded twice would count as two and
    // fail the check below.
    for (const auto& e : comic->elements())
        if (const auto photo = std::dynamic_pointer_cast<Image>(e))
            handles.insert(photo->imageHandle().get());
    EXPECT_EQ(handles.size(), std::size_t(tfbench::StandardComicPhotoCount));
}

TEST_F(StandardComicTest, IsTheSameComicInEveryRun)
{
    // Twelve pages reach past page 10, so a page with lettering is compared as well.
    const auto first = tfbench::makeStandardComic({.pageCount = 12});
    const auto second = tfbench::makeStandardComic({.pageCount = 12});
    ASSERT_EQ(first->pages().size(), 12u);
    // Comparing the written form catches whatever would be saved: a value that depends on time or
    // on an unseeded random source shows up as differing text.
    for (std::size_t n = 0; n < first->pages().size(); ++n)
        EXPECT_EQ(write(Value(first->pages()[n])), write(Value(second->pages()[n]))) << "page " << n + 1;
    EXPECT_EQ(write(Value(first->imageManager())), write(Value(second->imageManager())));
}

TEST_F(StandardComicTest, APageDrawsEveryKindOfElement)
{
    const auto comic = tfbench::makeStandardComic({.pageCount = 10});
    const auto page = comic->pages().back();   // page 10 has the lettering
    // The bitmap has two pixels per page unit, so each lookup below multiplies page coordinates by
    // this factor.
    const double scale = 2;
    drawingtest::Canvas canvas(595, 842, scale);
    canvas.context().drawingScale = float(scale);
    canvas.context().drawsHighQuality = true;
    canvas.bitmap().setFillColor(RGBAColor{1, 1, 1, 1});
    // The white ground has to be laid before the page is drawn, since ink is recognised below as
    // whatever is not white.
    canvas.bitmap().fillRect(Rect(0, 0, 595, 842));
    page->drawElementsInRect(page->frame(), canvas.context());

    const QString file = tftest::contactSheetPath(QStringLiteral("standard-comic-page-10.png"));
    ASSERT_TRUE(canvas.bitmap().image().copy().save(file));
    std::printf("standard comic page: %s\n", qPrintable(file));

    // Each kind leaves ink where it stands: a pixel well inside it that is not white.
    const auto inked = [&](const Element& e) {
        // Samples the middle 40 per cent each way, which keeps borders and neighbours at the edge
        // out of it. A frame 100 wide starting at x 50 is read from 80 up to 120.
        const Rect f = e.frame();
        int coloured = 0, all = 0;
        for (double y = f.minY() + f.height() * 0.3; y < f.maxY() - f.height() * 0.3; y += 1)
            for (double x = f.minX() + f.width() * 0.3; x < f.maxX() - f.width() * 0.3; x += 1) {
                const tftest::Pixel p = canvas.pixel(int(x * scale), int(y * scale));
                ++all;
                // Values above 245 in all three channels pass as white, which leaves room for
                // slight shading.
                if (!(p.r > 245 && p.g > 245 && p.b > 245))
                    ++coloured;
            }
        // A frame without width or height yields no samples and counts as not inked.
        return all > 0 && coloured > 0;
    };
    // Counts the inked elements by class. One of a kind is enough below, so a single blank element
    // does not fail the test while another of its class shows.
    std::map<std::string, int> drawn;
    for (const auto& e : page->elements()) {
        if (inked(*e))
            ++drawn[e.get()->classInfo().name().toStdString()];
    }
    for (const char* kind : {"Image", "Balloon", "Caption", "Lettering", "GroupElement"})
        EXPECT_GT(drawn[kind], 0) << kind << " left no ink";

    // A balloon's middle is its white fill and black text (greys only), not the photo
    // under it.
    for (const auto& e : page->elements())
        if (const auto balloon = std::dynamic_pointer_cast<Balloon>(e)) {
            const Point c = balloon->primaryBubble()->center();
            int coloured = 0;
            // A window of 17 x 17 device pixels around the centre; the offsets are added after
            // scaling, so it spans about 8 page units.
            for (int dy = -8; dy <= 8; ++dy)
                for (int dx = -8; dx <= 8; ++dx) {
                    const tftest::Pixel p = canvas.pixel(int(c.x * scale) + dx, int(c.y * scale) + dy);
                    // Adds one when two channels lie more than 30 apart. A grey such as (120, 120,
                    // 120) gives 0, while (200, 150, 140) gives 60 and counts as colour.
                    coloured += std::max({std::abs(p.r - p.g), std::abs(p.g - p.b), std::abs(p.r - p.b)}) > 30;
                }
            EXPECT_EQ(coloured, 0) << "the photo shows through a balloon";
        }
}

namespace {

// The document without its revision history, which every save extends by the save's own
// entry (its date).
QByteArray withoutRevisionHistory(QByteArray xml)
{
    const QByteArray open = "<tf:revisionHistory>", close = "</tf:revisionHistory>";
    // Both positions are taken in the unchanged text, before anything is removed.
    const qsizetype start = xml.indexOf(open), end = xml.indexOf(close);
    // A missing tag gives -1, so either one missing, or the two in the wrong order, returns the
    // text as it was. With start 10 and end 40, the 21 bytes of the closing tag make 51 bytes to
    // remove.
    return start < 0 || end < start ? xml : xml.remove(start, end + close.size() - start);
}

}  // namespace

TEST_F(StandardComicTest, SavesLoadsBackEqualAndRenders)
{
    // Twenty pages include page 10, which is drawn for comparison at the end.
    const auto comic = tfbench::makeStandardComic({.pageCount = 20});
    // Saved as a package's index, and opened from the package.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Standard.tfcomic"));
    // The package is a folder and must exist before the index can be written into it.
    ASSERT_TRUE(QDir().mkpath(package));
    const QString index = QDir(package).filePath(QStringLiteral("index.xml.gz"));
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(Value(comic), index, ZVDodudModel::DocumentNamespacePrefix,
                                                 ZVDodudModel::DocumentNamespaceURL));
    QByteArray saved;
    // Read back from disk, so the comparison below is with what was really stored and not with a
    // second write from memory.
    ASSERT_TRUE(ZVXMLFile::read(index, &saved));
    QList<platform::ValueMap> warnings;
    platform::Error error;
    const auto loaded = Dodud::dodudWithContentsOfFile(package, &warnings, &error);
    ASSERT_NE(loaded, nullptr) << error.localizedDescription().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.size() << " warnings";
    ASSERT_EQ(loaded->pages().size(), 20u);
    EXPECT_EQ(loaded->countOfElements(), comic->countOfElements());
    // The package holds no "Images": the comic's own pictures are found where a package's
    // reader would put them, in the working folder (an index names them, not where
    // whoever saved it kept them).
    ASSERT_TRUE(loaded->imageManager()->setWorkingImageDir(tfbench::standardComicImageFolder()));
    // Comes after the working folder is set, and before the drawing below, which needs the loaded
    // comic's pictures.
    loaded->reconnectImages();

    const QByteArray again = write(Value(loaded));
    const QByteArray a = withoutRevisionHistory(saved), b = withoutRevisionHistory(again);
    // Shows that something was cut out. If the tag were ever renamed, the test would stop here
    // with a clear message instead of reporting a puzzling difference in the dates.
    ASSERT_LT(a.size(), saved.size()) << "the revision history was not found";
    if (a != b) {
        // Finds the first differing byte. If one text is the beginning of the other, this stops at
        // the shorter one's end.
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        // Shows up to 1500 bytes before the difference and 300 from it on; the start is held at 0
        // when the difference comes early.
        ADD_FAILURE() << "the documents differ at byte " << i << ":\n  saved: " << a.mid(std::max<qsizetype>(0, i - 1500), 1800).toStdString()
                      << "\n  again: " << b.mid(std::max<qsizetype>(0, i - 1500), 1800).toStdString();
    }

    // The loaded comic draws as the made one does.
    const auto draw = [](const Page& page) {
        drawingtest::Canvas canvas(595, 842);
        canvas.bitmap().setFillColor(RGBAColor{1, 1, 1, 1});
        canvas.bitmap().fillRect(Rect(0, 0, 595, 842));
        // The drawing method is not const, while the lambda takes its page as const.
        const_cast<Page&>(page).drawElementsInRect(page.frame(), canvas.context());
        // A deep copy, because the canvas and its pixels are gone once the lambda returns.
        return canvas.bitmap().image().copy();
    };
    // Index 9 is page 10, the first with lettering, so that element's round trip is seen too.
    const QImage made = draw(*comic->pages()[9]), read = draw(*loaded->pages()[9]);
    int differing = 0;
    for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x)
            differing += made.pixel(x, y) != read.pixel(x, y);
    // No tolerance is given: both pages go through the same drawing code at the same size, so
    // equal content should give equal pixels.
    EXPECT_EQ(differing, 0);
    // The two pictures are written out only on a mismatch, to be compared by eye.
    if (differing) {
        made.save(tftest::contactSheetPath(QStringLiteral("standard-comic-made.png")));
        read.save(tftest::contactSheetPath(QStringLiteral("standard-comic-read.png")));
    }
}

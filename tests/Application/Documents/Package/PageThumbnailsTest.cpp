#include <Application/Documents/Files/PageThumbnails.h>

#include <tests/support/Files.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <sys/stat.h>

namespace {

using namespace ToonfoldDocuments;

class PageThumbnailsTest : public modeltest::ModelTest {
protected:
    static std::shared_ptr<Dodud> comicOfPages(int count, bool landscape = false)
    {
        PageFormat format(*Dodud::newDodud()->pageFormat());
        format.setPortrait(!landscape);
        auto comic = Dodud::newDodudWithPageFormat(format);
        for (int i = 0; i < count; ++i)
            comic->addPage(comic->newPage());
        return comic;
    }
    static QByteArray jpegOf(Qt::GlobalColor color)
    {
        QImage image(8, 12, QImage::Format_RGB32);
        image.fill(color);
        return ZVImage::initWithCGImage(image)->JPEGRepresentation();
    }
    QString in(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(PageThumbnailsTest, NamesPadToThreeDigitsAndNeverCut)
{
    const std::pair<qint64, const char*> cases[] = {{1, "Page-001.jpg"}, {42, "Page-042.jpg"}, {999, "Page-999.jpg"}, {1000, "Page-1000.jpg"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(PageThumbnails::pageName(number, u"jpg"_qs), QLatin1StringView(name));
    EXPECT_EQ(PageThumbnails::templatePageName(7, u"jpg"_qs), u"TemplatePage-007.jpg"_qs);
    EXPECT_EQ(PageThumbnails::maskName(3, false), u"Page-003.png"_qs);
    EXPECT_EQ(PageThumbnails::maskName(3, true), u"Page-003@2x.png"_qs);
}

// The Quick Look image is the page fitted into 512 x 512: a landscape page is 512 wide
// and less high; a comic without pages gives the imager's white picture of its page
// rectangle's shape. The thumbnailer's icon rectangle comes back as it was.
TEST_F(PageThumbnailsTest, QuickLookImageFitsThePageInto512)
{
    for (const bool landscape : {false, true}) {
        auto comic = comicOfPages(1, landscape);
        HVPageImager imager(comic->pageRect(), comic);
        const platform::Rect before = imager.iconRect();
        const QImage image = QImage::fromData(PageThumbnails::quickLookPNG(imager, comic->pages().front()), "PNG");
        ASSERT_FALSE(image.isNull()) << landscape;
        if (landscape) {
            EXPECT_EQ(image.width(), 512);
            EXPECT_LT(image.height(), 512);
        } else {
            EXPECT_EQ(image.height(), 512);
            EXPECT_LT(image.width(), 512);
        }
        EXPECT_EQ(imager.iconRect(), before);
        EXPECT_FALSE(comic->pages().front()->thumbnail()) << "the page's thumbnail is not touched";
    }
    auto empty = comicOfPages(0, true);
    HVPageImager imager(empty->pageRect(), empty);
    const QImage white = QImage::fromData(PageThumbnails::quickLookPNG(imager, nullptr), "PNG");
    ASSERT_FALSE(white.isNull());
    EXPECT_EQ(white.width(), 512);
    EXPECT_EQ(white.pixelColor(white.width() / 2, white.height() / 2), QColor(Qt::white));
}

// Opening takes each page's thumbnail from "jpg", else "tiff"; a page without one, or with
// an empty one, is to be made again.
TEST_F(PageThumbnailsTest, ReadingFindsJPEGThenTIFFAndMarksMissingOnes)
{
    auto comic = comicOfPages(4);
    ASSERT_TRUE(tftest::writeFile(in(u"Page-001.jpg"_qs), jpegOf(Qt::red)));
    ASSERT_TRUE(tftest::writeFile(in(u"Page-002.tiff"_qs), jpegOf(Qt::green)));   // an older package's name
    ASSERT_TRUE(tftest::writeFile(in(u"Page-003.jpg"_qs), QByteArray()));
    const QList<qint64> dirty = PageThumbnails::readPageThumbnails(*comic, dir.path(), false);
    EXPECT_EQ(dirty, (QList<qint64>{2, 3}));
    EXPECT_TRUE(comic->pages()[0]->thumbnail());
    EXPECT_TRUE(comic->pages()[1]->thumbnail());
    EXPECT_FALSE(comic->pages()[2]->thumbnail());

    // Repairing makes a valid thumbnail for the pages without one.
    PageThumbnails::repairPageThumbnails(comic);
    for (const auto& page : comic->pages())
        EXPECT_TRUE(page->thumbnail() && page->thumbnail()->isValid());
}

// A foreign package's "Thumbnails" with a link leading outside, a FIFO under a
// thumbnail's name, a folder and a device: only the plain files are copied, the open
// does not wait on the FIFO, and nothing outside is read.
TEST_F(PageThumbnailsTest, CopyingThumbnailsTakesPlainFilesOnly)
{
    const QString package = in(u"package/Thumbnails"_qs), working = in(u"working/Thumbnails"_qs);
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(tftest::writeFile(in(u"secret.jpg"_qs), QByteArray("outside the package")));
    ASSERT_TRUE(tftest::writeFile(package + u"/Page-002.jpg"_qs, jpegOf(Qt::blue)));
    ASSERT_TRUE(QFile::link(in(u"secret.jpg"_qs), package + u"/Page-003.jpg"_qs));
    ASSERT_EQ(::mkfifo(QFile::encodeName(package + u"/Page-001.jpg"_qs).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(package + u"/Nested"_qs));
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, package + u"/Page-004.jpg"_qs));

    auto copied = std::async(std::launch::async, [&] { return PageThumbnails::copyThumbnails(package, working); });
    ASSERT_EQ(copied.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the copy waits on the FIFO";
    EXPECT_TRUE(copied.get());
    EXPECT_EQ(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{u"Page-002.jpg"_qs});
    EXPECT_EQ(tftest::readFile(working + u"/Page-002.jpg"_qs), jpegOf(Qt::blue));

    // A "Thumbnails" that is itself a link to a folder outside copies nothing.
    const QString linkedPackage = in(u"linked"_qs);
    ASSERT_TRUE(QDir().mkpath(linkedPackage));
    ASSERT_TRUE(QFile::link(in(u"package/Thumbnails"_qs), linkedPackage + u"/Thumbnails"_qs));
    const QString otherWorking = in(u"other/Thumbnails"_qs);
    EXPECT_TRUE(PageThumbnails::copyThumbnails(linkedPackage + u"/Thumbnails"_qs, otherWorking));
    EXPECT_TRUE(QDir(otherWorking).isEmpty());

    // What is read from the working copy: the page behind the FIFO is marked, none is
    // read through a link.
    auto comic = comicOfPages(4);
    EXPECT_EQ(PageThumbnails::readPageThumbnails(*comic, working, false), (QList<qint64>{0, 2, 3}));
    EXPECT_EQ(PageThumbnails::readPageThumbnails(*comic, package, false), (QList<qint64>{0, 2, 3}))
        << "links and FIFOs are no thumbnails even in place";
}

TEST_F(PageThumbnailsTest, NamesFromDocumentsAreOneComponent)
{
    const std::pair<QString, bool> cases[] = {
        {u"Page-001.jpg"_qs, true}, {u"photo 1.png"_qs, true}, {u"../x"_qs, false}, {u"/etc/passwd"_qs, false},
        {u"."_qs, false},           {u".."_qs, false},         {QString(), false},   {u"a/b.jpg"_qs, false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(PageThumbnails::isSingleComponentName(name), safe) << name.toStdString();
}

// The masks: every page at the page size and at twice that.
TEST_F(PageThumbnailsTest, MasksAtOnceAndTwiceThePageSize)
{
    auto comic = comicOfPages(2);
    HVPageImager imager(comic->pageRect(), comic);
    const platform::Rect before = imager.iconRect();
    PageThumbnails::writePageMasks(imager, *comic, dir.path());
    EXPECT_EQ(imager.iconRect(), before);
    const QSize size(qRound(comic->pageRect().size.width), qRound(comic->pageRect().size.height));
    for (const char* name : {"Masks/Page-001.png", "Masks/Page-002.png"})
        EXPECT_EQ(QImage(in(QLatin1StringView(name))).size(), size) << name;
    EXPECT_EQ(QImage(in(u"Masks/Page-002@2x.png"_qs)).size(), size * 2);
}

}  // namespace

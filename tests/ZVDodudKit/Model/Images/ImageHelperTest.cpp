// The picture state: scaled and filtered pictures, the scaled-picture table, pictures for
// output (resampling, spooling, compressed copies), its coding, and five threads asking
// for the pictures of different photos at once.

#include "PhotoTestSupport.h"

#include <ZVDodudKit/Model/Filters/FilterOptions.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Graphics/PDFContext.h>

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace platform;
using phototest::PhotoTest;
using ZVDodudModel::PlainDrawingContext;

namespace {

// The mean of the red, green and blue channels of a picture, 0 to 255.
double meanLevel(ZVImage& picture)
{
    // RGB32 has no alpha channel, so a transparent pixel weighs as much in the mean as an opaque
    // one.
    const QImage bitmap = picture.CGImage().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = bitmap.pixel(x, y);
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
        }
    // The width is widened to double before the product, so the pixel count cannot overflow an
    // int. An empty picture would give 0 / 0, a NaN that fails the comparisons made with it.
    return sum / (double(bitmap.width()) * bitmap.height());
}

// A photo that counts how often its picture states report a change. The override does not call the
// base class, so a report has no effect here beyond the count.
class CountingImage : public Image {
public:
    using Image::Image;
    void elementImageChanged() override { ++changes; }
    int changes = 0;
};

}  // namespace

class ImageHelperTest : public PhotoTest {};

// A filtered picture is made at its size in points times dpi / 72, then both sides shrink by one
// factor if the longer exceeds 4096. 3840 × 960 at 150 dpi gives 8000 × 2000, and the factor 4096
// / 8000 = 0.512 brings it to 4096 × 1024. Sides are rounded: 200 × 150 / 72 = 416.7 becomes 417.
TEST_F(ImageHelperTest, TheScaledSizeIsAtTheFilterResolutionAndAtMost4096ASide)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 240, 160));
    ImageHelper& helper = *image->currentImageHelper();
    struct Case {
        int filterDPI;
        Size imageSize;
        bool filtered;
        Size expected;
    } cases[] = {
        {150, Size(3840, 960), true, Size(4096, 1024)},   // 8000 × 2000 at 150 dpi
        {72, Size(3000, 6000), true, Size(2048, 4096)},
        {150, Size(300, 200), true, Size(625, 417)},
        {150, Size(300, 200), false, Size(300, 200)},     // unfiltered pictures stay at their size
        {72, Size(100.4, 20.6), false, Size(100, 21)},
    };
    for (const Case& c : cases) {
        pictures.comic->setFilterDPI(float(c.filterDPI));
        // A brightness of 0.1 is enough to make the picture filtered and 0 is neutral. The cases
        // share one picture state, so resolution, brightness and size are all set afresh for each
        // of them.
        image->setBrightness(c.filtered ? 0.1f : 0.0f);
        helper.setImageSize(c.imageSize);
        EXPECT_TRUE(modeltest::near(helper._computeScaledImageSize(), c.expected))
            << c.imageSize.width << " x " << c.imageSize.height << " at " << c.filterDPI;
    }
}

// The photo is 240 × 160 pixels. Half that size must give a new, smaller representation, while
// twice that size must reuse the original pixels and leave the enlarging to the drawing.
TEST_F(ImageHelperTest, APictureIsScaledDownButNeverUp)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 240, 160));
    ImageHelper& helper = *image->currentImageHelper();
    const std::shared_ptr<ZVImage> original = coffee->image();

    helper.setImageSize(Size(120, 80));
    const std::shared_ptr<ZVImage> smaller = helper.scaledImage();
    ASSERT_TRUE(smaller);
    EXPECT_TRUE(modeltest::near(smaller->size(), Size(120, 80)));
    EXPECT_NE(smaller->imageRep(), original->imageRep());
    // Asking for the scaled picture does the pending work and clears the mark that the new size
    // had set.
    EXPECT_FALSE(helper.needsRescaling());
    // Upright: the picture's top-left corner is the original's.
    const QRgb top = tftest::pixelOf(smaller->CGImage(), 2, 2);
    // At half size, pixel (2, 2) of the small picture covers the area around (4, 4) of the
    // original. The wide tolerance of 40 allows for the averaging of neighbours, yet a picture
    // scaled upside down would normally miss it.
    const QRgb expected = tftest::pixelOf(original->CGImage(), 4, 4);
    EXPECT_TRUE(tftest::rgbNear(top, expected, 40)) << std::hex << top << " " << expected;

    helper.setImageSize(Size(480, 320));
    const std::shared_ptr<ZVImage> larger = helper.scaledImage();
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->imageRep(), original->imageRep()) << "the original's representation, shared";
    // The picture state records the requested 480 × 320 as its scaled size even though the pixels
    // were not enlarged. The record is about the request, not about the bitmap.
    EXPECT_TRUE(modeltest::near(helper.scaledImageSize(), helper.imageSize()));
}

TEST_F(ImageHelperTest, WhatCountsAsFiltered)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 240, 160));
    const ImageHelper& helper = *image->currentImageHelper();
    EXPECT_FALSE(helper.isFiltered()) << "neutral adjustments, no chain, no tint, no inversion";

    // NaN is unequal to every number, the neutral contrast 1 included, so a contrast of NaN has to
    // count as an adjustment.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"saturation 1.0001", [&] { image->setSaturation(1.0001f); }},
        {"contrast NaN", [&] { image->setContrast(nan); }},
        {"blur", [&] { image->setBlur(2); }},
        {"a chain", [&] { image->setValueForKey(Value(QStringLiteral("Comic/Pen")), StyleImageFilterID); }},
        {"a tint", [&] { image->setBoolValue(true, StyleImageColorize); }},
        {"inversion", [&] { image->setBoolValue(true, StyleImageInvert); }},
    };
    // The cases run on one photo, so each must be undone before the next. A leftover change would
    // keep the photo filtered and hide a case that has no effect of its own.
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(helper.isFiltered()) << c.what;
        image->reset();
        // The chain, the tint and the inversion are style values and are put back one by one, so
        // the check below does not depend on reset() reaching them. The name None stands for no
        // chain.
        image->setValueForKey(Value(QStringLiteral("None")), StyleImageFilterID);
        image->setBoolValue(false, StyleImageColorize);
        image->setBoolValue(false, StyleImageInvert);
        EXPECT_FALSE(helper.isFiltered()) << "after " << c.what;
    }
}

// Setting an equal value must neither tell the owner nor mark any work, or a mere refresh of the
// same values would filter and scale the picture again.
TEST_F(ImageHelperTest, SettersOfTheCurrentValueChangeNothing)
{
    // The photo is built directly instead of through addPhoto, because the counting subclass is
    // needed. It has no picture, which the setters do not need.
    auto image = std::make_shared<CountingImage>(Size(240, 160), Stylesheet::defaultStyleForType(QStringLiteral("Image")));
    ImageHelper& helper = *image->currentImageHelper();
    // Both marks and the count are cleared first, so whatever shows up later comes from the
    // setters under test and not from construction.
    helper.setNeedsRefiltering(false);
    helper.setNeedsRescaling(false);
    image->changes = 0;

    // Saturation 1, brightness 0 and 240 × 160 are what the constructor already gave this picture
    // state, so the three calls change nothing.
    helper.setSaturation(1);
    helper.setBrightness(0);
    helper.setImageSize(Size(240, 160));
    EXPECT_EQ(image->changes, 0);
    EXPECT_FALSE(helper.needsRefiltering());
    EXPECT_FALSE(helper.needsRescaling());

    // The two marks are independent: an adjustment asks only for filtering, and the scaled picture
    // stays usable. A new size is what asks for scaling.
    helper.setSaturation(0.5f);
    EXPECT_EQ(image->changes, 1);
    EXPECT_TRUE(helper.needsRefiltering());
    EXPECT_FALSE(helper.needsRescaling());
    helper.setImageSize(Size(100, 100));
    EXPECT_TRUE(helper.needsRescaling());

    // A picture state without an owner starts at saturation 0, which is not neutral. Code that
    // makes one by itself has to set the neutral factors first.
    const auto fresh = std::make_shared<ImageHelper>();
    EXPECT_TRUE(modeltest::near(fresh->imageSize(), Size(1, 1)));
    EXPECT_EQ(fresh->saturation(), 0) << "the owner sets the neutral values";
}

TEST_F(ImageHelperTest, AFilteredPictureIsMadeAtTheScaledSizeWithTheAdjustments)
{
    // At 72 dpi one point is one pixel, so the filtered picture of a 120 × 80 frame is expected to
    // measure exactly 120 × 80.
    pictures.comic->setFilterDPI(72);
    const auto image = addPhoto(coffee, Rect(0, 0, 120, 80));
    ImageHelper& helper = *image->currentImageHelper();
    helper.setImageSize(Size(120, 80));
    const std::shared_ptr<ZVImage> plain = helper.image();
    ASSERT_TRUE(plain);
    // The same object comes back although the photo has twice the frame's width and height:
    // without a filter, image() does not scale.
    EXPECT_EQ(plain, coffee->image()) << "unfiltered: the picture itself";

    image->setExposure(1);
    const std::shared_ptr<ZVImage> brighter = helper.image();
    ASSERT_TRUE(brighter);
    EXPECT_TRUE(modeltest::near(brighter->size(), Size(120, 80)));
    EXPECT_GT(meanLevel(*brighter), meanLevel(*plain) + 20);

    // The exposure goes back to neutral first, so that inversion alone accounts for the next
    // difference.
    image->setExposure(0);
    image->setBoolValue(true, StyleImageInvert);
    const std::shared_ptr<ZVImage> inverted = helper.image();
    // Inversion turns a channel value c into 255 - c, so a mean of 100 would become 155. The
    // margin of 12 covers the scaling from 240 × 160 to 120 × 80.
    EXPECT_NEAR(meanLevel(*inverted), 255 - meanLevel(*plain), 12);
}

TEST_F(ImageHelperTest, TheCorrectionOptions)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 240, 160));
    const ImageHelper& helper = *image->currentImageHelper();
    ValueMap options;
    // Neutral adjustments add no options. With the second argument true a sharpness of 0.4 is
    // added all the same, as a default for photos without a sharpness of their own.
    helper.addImageCorrectionOptions(options, false);
    EXPECT_TRUE(options.isEmpty());
    helper.addImageCorrectionOptions(options, true);
    EXPECT_EQ(options.keys(), QStringList{FilterSharpnessOption});
    EXPECT_FLOAT_EQ(options.value(FilterSharpnessOption).toFloat(), 0.4f);

    image->setSharpness(0.7f);
    image->setContrast(1.5f);
    // The method adds to the map it is given, so the map is emptied to keep the default from the
    // previous call out of the count below.
    options.clear();
    helper.addImageCorrectionOptions(options, true);
    // The photo's own sharpness of 0.7 takes the place of the default 0.4. The size of 2 shows
    // that adjustments still at neutral are left out.
    EXPECT_FLOAT_EQ(options.value(FilterSharpnessOption).toFloat(), 0.7f);
    EXPECT_FLOAT_EQ(options.value(FilterContrastOption).toFloat(), 1.5f);
    EXPECT_EQ(options.size(), 2);
}

TEST_F(ImageHelperTest, TheScaledPictureTableKeepsTenAndForgetsTheDead)
{
    // The vector keeps the picture states alive, so an entry that is missing below was evicted and
    // did not vanish with its owner.
    std::vector<std::shared_ptr<ImageHelper>> helpers;
    const auto picture = coffee->image();
    // One state more than the table holds is entered. Only the first should lose its place, and
    // the second shows that no more than one was evicted.
    for (int i = 0; i < ImageHelper::ScaledImageCacheCapacity + 1; ++i) {
        helpers.push_back(std::make_shared<ImageHelper>());
        helpers.back()->addScaledImageToCache(picture);
    }
    EXPECT_FALSE(helpers.front()->scaledImageFromCache()) << "the least recently used, evicted";
    EXPECT_TRUE(helpers[1]->scaledImageFromCache());
    // The result tells whether there was an entry to remove, so the second call on the same state
    // returns false.
    EXPECT_TRUE(helpers.back()->removeScaledImageFromCache());
    EXPECT_FALSE(helpers.back()->removeScaledImageFromCache());

    // A picture state that dies takes its entry with it; one made afterwards (perhaps at
    // the same address) finds nothing.
    for (int round = 0; round < 20; ++round) {
        auto dying = std::make_shared<ImageHelper>();
        dying->addScaledImageToCache(picture);
        // The entry has to go during this destruction. An allocator often hands the freed block to
        // the next object of the same size, and twenty rounds make such a reuse likely, so a stale
        // entry keyed by address would be found by the new state.
        dying.reset();
        auto next = std::make_shared<ImageHelper>();
        EXPECT_FALSE(next->scaledImageFromCache());
    }
}

TEST_F(ImageHelperTest, TheFastPathDrawsTheCachedScaledPictureAndANewHandleRescales)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 120, 80));
    ImageHelper& helper = *image->currentImageHelper();
    drawingtest::Canvas canvas(120, 80);
    canvas.context().fastDrawPath = true;
    // Drawing on the fast path is what enters the scaled picture in the table. The next request
    // must return that object instead of scaling again.
    helper.drawImageInRect(Rect(0, 0, 120, 80), canvas.context());
    const std::shared_ptr<ZVImage> cached = helper.scaledImageFromCache();
    ASSERT_TRUE(cached);
    EXPECT_EQ(helper.scaledImage(), cached) << "still valid";

    image->setImageHandle(astronaut);
    EXPECT_NE(helper.scaledImage(), cached) << "a new picture is scaled anew";
    // Purging drops the table's entry too, so a purged photo does not hold on to scaled pixels.
    image->purge();
    EXPECT_FALSE(helper.scaledImageFromCache());
}

// Output drawing keeps its scaled picture in the table while nothing it was made from
// changed: the same picture comes back, with the pixels a fresh scaling gives, and each
// edit of what it was made from scales it again.
TEST_F(ImageHelperTest, OutputKeepsItsScaledPictureUntilWhatItWasMadeFromChanges)
{
    const auto photo = addPhoto(coffee, Rect(0, 0, 120, 80));
    ImageHelper& helper = *photo->currentImageHelper();
    helper.setImageSize(Size(120, 80));
    // The drawing context below is given only the raw pointer, so pdf has to outlive it. A PDF
    // context makes this output, as opposed to a bitmap on the screen.
    auto pdf = PDFContext::createForData(Rect(0, 0, 300, 300));
    pdf->beginPage();
    PlainDrawingContext output(pdf.get());

    // Scales directly, past the table, as the reference for the pixels. The handle and the size
    // are read at each call, so the reference follows the edits made below.
    const auto freshPixels = [&] {
        return helper._coreScaleImage(helper.imageHandle()->image(), helper._computeScaledImageSize())->CGImage();
    };
    std::shared_ptr<ZVImage> kept = helper.imageWithContext(output);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(modeltest::near(kept->size(), Size(120, 80)));
    EXPECT_EQ(kept->CGImage(), freshPixels());
    // The first comparison was by pixels, this one is by object: an equal but newly scaled picture
    // would fail here.
    EXPECT_EQ(helper.imageWithContext(output), kept) << "nothing changed: kept";

    // The edits build on one another and are not undone, so their order matters. The third sets
    // the size to 60 × 40, and the last two filter at that size: the scaled picture is 30 × 20 at
    // 36 dpi and 40 × 27 at 48 dpi.
    struct Case {
        const char* edit;
        std::function<void()> apply;
    } cases[] = {
        {"resized", [&] { helper.setImageSize(Size(60, 40)); }},
        {"another picture", [&] { photo->setImageHandle(astronaut); }},
        {"the picture reloaded under its handle", [&] {
             // The old picture is held here during the reload, so the new one cannot take its
             // address and pass for it. An ASSERT inside this lambda leaves only the lambda, and
             // the loop goes on.
             const std::shared_ptr<ZVImage> before = helper.imageHandle()->image();
             helper.updateImageInfo();
             helper.setImageSize(Size(60, 40));   // updateImageInfo takes the picture's own size
             helper.setNeedsRescaling(false);     // only the source differs
             ASSERT_NE(helper.imageHandle()->image(), before) << "the store loads it again";
         }},
        {"filtered at a resolution", [&] { pictures.comic->setFilterDPI(36); photo->setBrightness(0.2f); }},
        {"the filter resolution", [&] { pictures.comic->setFilterDPI(48); }},
    };
    for (const Case& c : cases) {
        c.apply();
        const std::shared_ptr<ZVImage> next = helper.imageWithContext(output);
        ASSERT_TRUE(next) << c.edit;
        // For a filtered photo the result is the filtered picture and not the scaled one it was
        // made from, so it cannot be compared with the fresh scaling. The table's entry can, and
        // is checked below in both cases.
        if (!helper.isFiltered()) {
            EXPECT_NE(next, kept) << c.edit << ": scaled again";
            EXPECT_EQ(next->CGImage(), freshPixels()) << c.edit;
        }
        EXPECT_NE(helper.scaledImageFromCache(), kept) << c.edit << ": scaled again";
        // The new entry becomes the reference for the next edit. It is read from the table,
        // because for a filtered photo the returned picture is a different one.
        kept = helper.scaledImageFromCache();
        EXPECT_EQ(kept->CGImage(), freshPixels()) << c.edit;
        EXPECT_EQ(helper._keptScaledImage(), kept) << c.edit << ": then kept";
    }

    // A picture the fast path entered is not taken for output once its source changed.
    photo->setBrightness(0);
    helper.setImageSize(Size(100, 50));
    drawingtest::Canvas canvas(120, 80);
    canvas.context().fastDrawPath = true;
    helper.drawImageInRect(Rect(0, 0, 100, 50), canvas.context());
    const std::shared_ptr<ZVImage> fast = helper.scaledImageFromCache();
    ASSERT_TRUE(fast);
    EXPECT_EQ(helper.imageWithContext(output), fast) << "same source: shared with the fast path";
    helper.updateImageInfo();
    helper.setImageSize(Size(100, 50));
    helper.setNeedsRescaling(false);   // the fast path would not notice
    // The fast path goes by the rescaling mark alone. That mark was cleared by hand, so it still
    // returns the old picture, while output compares the source and scales again.
    EXPECT_EQ(helper.scaledImage(), fast);
    const std::shared_ptr<ZVImage> redone = helper.imageWithContext(output);
    EXPECT_NE(redone, fast);
    EXPECT_EQ(redone->CGImage(), freshPixels());
}

// One output context is taken through its settings in turn, and each block relies on the flags
// left by the one before. The photo is 240 × 160 pixels in a frame of 240 × 160 points, so its own
// resolution is 72 dpi.
TEST_F(ImageHelperTest, PicturesForOutput)
{
    pictures.comic->setFilterDPI(150);
    const auto jpeg = addPhoto(coffee, Rect(0, 0, 240, 160));
    ImageHelper& helper = *jpeg->currentImageHelper();
    helper.setImageSize(Size(240, 160));

    auto pdf = PDFContext::createForData(Rect(0, 0, 300, 300));
    pdf->beginPage();
    PlainDrawingContext output(pdf.get());
    output.drawsHighQuality = true;

    // Exported without a resolution of its own, an unfiltered picture is the original.
    EXPECT_EQ(helper.imageWithContext(output), coffee->image());

    // A printer's spool job redraws it at the output's resolution, enlarging it.
    output.spoolsPrintJob = true;
    std::shared_ptr<ZVImage> printed = helper.imageWithContext(output);
    ASSERT_TRUE(printed);
    // At 150 dpi the frame needs 240 × 150 / 72 = 500 by 160 × 150 / 72 = 333.3 pixels, rounded to
    // 333. Unlike scaledImage(), a spool job does enlarge.
    EXPECT_TRUE(modeltest::near(printed->size(), Size(500, 333)));
    EXPECT_FALSE(printed->isJPEG()) << "spooled pictures are not compressed";

    // A resolution of the export's own resamples, and a JPEG stays JPEG.
    output.spoolsPrintJob = false;
    output.usesCustomImageDPI = true;
    // 36 dpi is half of 72, so 240 × 160 becomes 120 × 80 and the 256 × 256 cutout below becomes
    // 128 × 128.
    output.imageDPI = 36;
    printed = helper.imageWithContext(output);
    ASSERT_TRUE(printed);
    EXPECT_TRUE(modeltest::near(printed->size(), Size(120, 80)));
    EXPECT_FALSE(printed->CGImage().hasAlphaChannel()) << "a compressed (JPEG) copy";
    const auto cutout = addPhoto(cutoutPhoto, Rect(0, 0, 256, 256));
    cutout->currentImageHelper()->setImageSize(Size(256, 256));
    const std::shared_ptr<ZVImage> clear = cutout->currentImageHelper()->imageWithContext(output);
    ASSERT_TRUE(clear);
    EXPECT_TRUE(modeltest::near(clear->size(), Size(128, 128)));
    // JPEG stores no alpha, so a compressed copy would have turned this transparent corner opaque.
    EXPECT_EQ(qAlpha(tftest::pixelOf(clear->CGImage(), 1, 1)), 0) << "a PNG is resampled, not compressed";

    // A filtered picture is resampled only where it is large enough.
    output.imageDPI = 300;
    jpeg->setBrightness(0.1f);
    printed = helper.imageWithContext(output);
    EXPECT_TRUE(modeltest::near(printed->size(), Size(240, 160))) << "never enlarged to 300 dpi";

    // On the screen, and for vector pictures, nothing is redrawn.
    output.spoolsPrintJob = true;
    // The same flags on a bitmap canvas change nothing: the kind of target decides, not the flags
    // alone. The brightness goes back to 0 first, because a filtered photo would not return the
    // original object.
    drawingtest::Canvas screen(10, 10);
    screen.context().drawsHighQuality = true;
    screen.context().spoolsPrintJob = true;
    jpeg->setBrightness(0);
    EXPECT_EQ(helper.imageWithContext(screen.context()), coffee->image());

    auto vectorSource = PDFContext::createForData(Rect(0, 0, 50, 50));
    vectorSource->beginPage();
    vectorSource->setFillColor(RGBAColor{1, 0, 0, 1});
    vectorSource->fillRect(Rect(10, 10, 30, 30));
    // The PDF has to be closed before its data is read, since a PDF's closing parts are written at
    // the end.
    ASSERT_TRUE(vectorSource->close());
    Error error;
    const auto vector = pictures.store->imageHandleFromData(vectorSource->data(), true, &error);
    ASSERT_TRUE(vector);
    const auto drawing = addPhoto(vector, Rect(0, 0, 50, 50));
    // The output still has the spool flag and its own resolution set, and either would resample a
    // bitmap. The vector picture comes back as the same object and so stays sharp at any size.
    EXPECT_EQ(drawing->currentImageHelper()->imageWithContext(output), vector->image());
}

TEST_F(ImageHelperTest, CodingKeepsTheStateAndReadsMissingFactorsAsNeutral)
{
    const auto image = addPhoto(coffee, Rect(0, 0, 240, 160));
    image->setFlippedHorizontalAxis(true);
    image->setSaturation(0.25f);
    image->setBlur(3);
    const QByteArray first = write(Value(image->currentImageHelper()));
    const auto decoded = read(first).objectAs<ImageHelper>();
    ASSERT_TRUE(decoded);
    // Comparing the bytes of a second write covers the whole coded state, including fields that
    // have no check of their own below.
    EXPECT_EQ(write(Value(decoded)), first) << "a second write is byte-identical";
    EXPECT_TRUE(decoded->flippedHorizontalAxis());
    EXPECT_FLOAT_EQ(decoded->saturation(), 0.25f);
    EXPECT_FLOAT_EQ(decoded->blur(), 3);
    EXPECT_TRUE(modeltest::near(decoded->imageSize(), Size(240, 160)));
    ASSERT_TRUE(decoded->imageHandle());
    // The handles are compared by picture ID, because a decoded handle need not be the store's own
    // object.
    EXPECT_EQ(decoded->imageHandle()->imageID(), coffee->imageID());

    // An older picture state without saturation, contrast and blur shows the photo as it is.
    QString older = QString::fromUtf8(first);
    // The back reference ties each closing tag to its opening one, and the lazy match stops at the
    // first such tag, so nothing between two elements is lost.
    older.remove(QRegularExpression(QStringLiteral("<tf:(saturation|contrast|blur)>.*?</tf:\\1>")));
    // Had the pattern matched nothing, contrast would still read 1 from the full text and prove
    // nothing, so the removal is checked first.
    ASSERT_FALSE(older.contains(QStringLiteral("saturation"))) << older.toStdString();
    const auto old = read(older.toUtf8()).objectAs<ImageHelper>();
    ASSERT_TRUE(old);
    // A bare picture state starts at saturation 0, which would show old photos in grey. Decoding
    // therefore has to supply 1 for the missing factor.
    EXPECT_FLOAT_EQ(old->saturation(), 1);
    EXPECT_FLOAT_EQ(old->contrast(), 1);
    EXPECT_FLOAT_EQ(old->blur(), 0);
}

TEST_F(ImageHelperTest, FiveThreadsFilterTheirOwnPhotosAtOnce)
{
    pictures.comic->setFilterDPI(72);
    // Each worker draws a copy made here, as the comic view's operations do: the copies
    // share the handles, records and loaded pictures.
    struct Job {
        std::shared_ptr<Image> copy;
        Size size;
        bool inverted;
    };
    std::vector<Job> jobs;
    // Two photos appear twice, so some threads work from the same handle and loaded picture at the
    // same time.
    const std::shared_ptr<ImageHandle> handles[] = {coffee, astronaut, cutoutPhoto, coffee, astronaut};
    for (int i = 0; i < 5; ++i) {
        const auto image = addPhoto(handles[i], Rect(0, 0, 100 + 10 * i, 60 + 10 * i));
        // This holds for jobs 0 and 4; job 2 is the cutout and is left out. Jobs 1, 2 and 3 get
        // brightness 0.10, 0.15 and 0.20 instead, so all five are filtered, and an inverted one
        // has no other adjustment to disturb its mean.
        const bool inverted = handles[i] != cutoutPhoto && i % 2 == 0;
        image->setBoolValue(inverted, StyleImageInvert);
        image->setBrightness(inverted ? 0.0f : 0.05f * float(i + 1));
        jobs.push_back({std::static_pointer_cast<Image>(platform::copyOf(*image)), image->size(), inverted});
    }
    std::vector<double> plainLevels;
    // The reference levels are measured before any worker starts, so they come from undisturbed
    // pictures.
    for (const Job& job : jobs) {
        const auto original = job.copy->originalImage();
        plainLevels.push_back(meanLevel(*original));
    }

    // The outer vector has its full size before the threads start and is not resized afterwards.
    // Each thread appends only to its own inner vector, so no lock is needed.
    std::vector<std::vector<std::shared_ptr<ZVImage>>> results(jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The rest is captured by reference and stays valid because the threads are joined
        // below.
        threads.emplace_back([&, i] {
            // The context has no target: the workers only ask for pictures and draw nothing.
            PlainDrawingContext context(nullptr);
            for (int round = 0; round < 3; ++round) {
                context.fastDrawPath = round == 1;   // the cached scaled picture too
                ImageHelper& helper = *jobs[i].copy->imageHelper();
                helper.setImageSize(jobs[i].size);
                results[i].push_back(helper.imageWithContext(context));
            }
        });
    }
    // The join must come before the results are read: until then the workers may still be
    // appending to them.
    for (std::thread& t : threads)
        t.join();

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ASSERT_EQ(results[i].size(), 3u);
        // Round 1 took the fast path, which returns the unfiltered scaled picture, so size and
        // level are checked only for rounds 0 and 2. Coming after the fast round, round 2 also
        // shows that its cached picture is not mistaken for the filtered one.
        for (int round : {0, 2}) {   // filtered rounds
            const auto& picture = results[i][std::size_t(round)];
            ASSERT_TRUE(picture) << i;
            EXPECT_TRUE(modeltest::near(picture->size(), jobs[i].size)) << i;
            if (jobs[i].inverted)
                EXPECT_LT(std::abs(meanLevel(*picture) - (255 - plainLevels[i])), 40) << i;
        }
        EXPECT_TRUE(results[i][1]) << "the fast path's unfiltered picture";
    }
}

// Pictures of files: referencing, header reads, orientation and resolution, writing,
// the decoded-picture cache, named pictures and the coded form.

#include <tests/support/Files.h>
#include <tests/support/ImageTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>

#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/Coder.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

using namespace imagetest;
using namespace tftest;
using platform::Rect;
using platform::Size;

namespace {

// Gives each test a temporary folder that is removed with the fixture. The picture cache is static
// and is not cleared here, so entries can outlive the test that made them.
class ZVImageFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
    // RGB32 has no alpha, so a colour of 0 means opaque black.
    static QImage solid(int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // Looks up the cache entry of a file, or nothing if there is none. A hit counts as a use and
    // makes the entry the newest, so calling this changes which entry is evicted next.
    static std::optional<platform::ValueMap> entryOf(const QString& file)
    {
        return ZVImageRep::cachedImageWithKey(QUrl::fromLocalFile(file));
    }

    QTemporaryDir dir;
};

// Null for a picture whose representation is not a bitmap. The tests dereference the answer
// directly, so it is only for pictures known to hold one.
std::shared_ptr<ZVBitmapImageRep> bitmapRep(const ZVImage& image)
{
    return std::dynamic_pointer_cast<ZVBitmapImageRep>(image.imageRep());
}

// A keyed coder over a map: enough for the coded forms of pictures.
class MapCoder : public platform::Coder {
public:
    void encodeObject(const platform::Value& object, QStringView key) override { values[key.toString()] = object; }
    void encodeBool(bool value, QStringView key) override { values[key.toString()] = platform::Value(value); }
    void encodeFloat(float value, QStringView key) override { values[key.toString()] = platform::Value(value); }
    void encodeSize(Size value, QStringView key) override { values[key.toString()] = platform::Value(value); }
    bool containsValueForKey(QStringView key) override { return values.count(key.toString()) > 0; }
    platform::Value decodeObjectForKey(QStringView key) override { return get(key); }
    bool decodeBoolForKey(QStringView key) override { return get(key).toBool(); }
    float decodeFloatForKey(QStringView key) override { return get(key).toFloat(); }
    Size decodeSizeForKey(QStringView key) override { return get(key).toSize(); }

    // Public so that a test can alter a coded value before it is decoded.
    std::map<QString, platform::Value> values;

private:
    // A missing key gives an empty value, so the typed decoders fall back to that value's default,
    // such as 0 for a float. The coded form without resolutions relies on this.
    platform::Value get(QStringView key) const
    {
        const auto it = values.find(key.toString());
        return it == values.end() ? platform::Value() : it->second;
    }
};

}  // namespace

TEST_F(ZVImageFileTest, ReferencingDecodesNothingUntilDrawn)
{
    const QString file = write(QStringLiteral("red.png"), encode(solid(40, 20, qRgb(255, 0, 0)), "png", 72));
    const auto image = ZVImage::initByReferencingFile(file);
    ASSERT_TRUE(image);
    // Expects an empty cache at the start, so no earlier test in the same process may have left
    // entries behind.
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 0u);
    // The type is still unknown: referencing the file has not even read its header.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVFileBitmapImageRep>(image->imageRep())->type().isNull());

    // The size comes from the header: the decoder is cached, no pixels are.
    EXPECT_EQ(image->size(), Size(40, 20));
    EXPECT_TRUE(image->isValid());
    // An assertion that stops the test, because the next lines dereference the optional.
    ASSERT_TRUE(entryOf(file));
    EXPECT_TRUE(entryOf(file)->contains(ZVImageRepCacheImageSourceKey));
    EXPECT_FALSE(entryOf(file)->contains(ZVImageRepCacheImageRefKey));

    // Drawing is what needs the pixels; from here on the entry also holds the decoded picture.
    EXPECT_EQ(render(*image, Size(40, 20)).pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(entryOf(file)->contains(ZVImageRepCacheImageRefKey));
}

TEST_F(ZVImageFileTest, TheSizeNeedsOnlyTheHeader)
{
    // A PNG cut short after its header chunks: the size is known, the pixels are not.
    const QByteArray png = encode(solid(3000, 1500, qRgb(0, 0, 255)), "png", 300);
    // indexOf finds the chunk's type, so 16 bytes keep the 4 letters of IDAT and 12 bytes of
    // compressed data. The size and resolution chunks lie before it and stay whole.
    const QString file = write(QStringLiteral("cut.png"), png.left(png.indexOf("IDAT") + 16));
    const auto image = ZVImage::initWithContentsOfFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(3000, 1500));
    // The resolution is read without decoding too: 3000 × 72 / 300 is 720 points.
    EXPECT_EQ(image->pointSize(), Size(720, 360));
    // Decoding the cut data fails with a null image, although the size is known. Callers must not
    // take a known size as proof that pixels exist.
    EXPECT_TRUE(image->imageRep()->CGImage().isNull());

    // Nothing that is a picture: referenced all the same (the extension says PNG), but
    // not valid, and drawing draws nothing.
    const QString junk = write(QStringLiteral("junk.png"), "not a picture");
    const auto notAPicture = ZVImage::initByReferencingFile(junk);
    ASSERT_TRUE(notAPicture);
    EXPECT_FALSE(notAPicture->isValid());
    EXPECT_EQ(render(*notAPicture, Size(4, 4)).pixel(1, 1), 0u);
    // No file at all and no known extension: no picture.
    EXPECT_FALSE(ZVImage::initByReferencingFile(path(QStringLiteral("missing.xyz"))));
}

TEST_F(ZVImageFileTest, OrientationAndResolutionOfJPEGFiles)
{
    const QImage stored = solid(3000, 1500, qRgb(200, 200, 200));
    QByteArray withoutUnits = encode(stored, "jpeg", 300);
    // The offset counts 4 bytes for the start marker and the APP0 marker, 2 for the segment
    // length, and 7 for "JFIF", its zero byte and the version. That makes byte 13.
    withoutUnits[4 + 2 + 7] = 0;   // JFIF density units: none
    const struct {
        const char* name;
        QByteArray bytes;
        std::int64_t orientation;
        // Both sizes are those of the upright picture. Orientation 6 exchanges the stored 3000 ×
        // 1500 to 1500 × 3000, and at 300 dpi that is 360 × 720 points; orientation 3 leaves the
        // sides as they are.
        Size pixelSize, pointSize;
        // In the last case the EXIF segment goes in at byte 20, right after the JFIF segment (2
        // bytes of start marker, 2 of APP0 marker, 16 of segment). It gives a horizontal
        // resolution only, so both axes fall back to 72 dpi.
        double dpiX, dpiY;
    } cases[] = {
        {"upright, 300 dpi", encode(stored, "jpeg", 300), 0, {3000, 1500}, {720, 360}, 300, 300},
        {"orientation 6, 300 dpi", jpegWithOrientation(stored, 6, 300), 6, {1500, 3000}, {360, 720}, 300, 300},
        {"orientation 3, 300 dpi", jpegWithOrientation(stored, 3, 300), 3, {3000, 1500}, {720, 360}, 300, 300},
        {"only a horizontal resolution",
         withoutUnits.left(20) + jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiffDirectory({{0x011A, 300, 1}})) +
             withoutUnits.mid(20),
         0, {3000, 1500}, {3000, 1500}, 72, 72},
    };
    for (const auto& c : cases) {
        const auto image = ZVImage::initByReferencingFile(write(QStringLiteral("photo.jpg"), c.bytes));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.pixelSize) << c.name;
        EXPECT_EQ(image->pointSize(), c.pointSize) << c.name;
        EXPECT_EQ(image->orientation(), c.orientation) << c.name;
        EXPECT_EQ(bitmapRep(*image)->dpiX(), c.dpiX) << c.name;
        EXPECT_EQ(bitmapRep(*image)->dpiY(), c.dpiY) << c.name;
        EXPECT_TRUE(image->isJPEG()) << c.name;
        // Each case overwrites the same photo.jpg, and the cache is keyed by the file's URL.
        // Without clearing it, the next case could be answered from the previous file's entry.
        ZVImageRep::clearImageRepCache();
    }
}

TEST_F(ZVImageFileTest, TurnedOrientationExchangesTheResolutions)
{
    // Stored 300 × 100 pixels at 300 × 150 dpi: one inch wide, two thirds high.
    QImage stored = solid(300, 100, qRgb(9, 9, 9));
    stored.setDotsPerMeterX(11811);
    // 150 dpi is 5905.5 dots per metre, rounded up to a whole number.
    stored.setDotsPerMeterY(5906);
    QByteArray tiff;
    {
        // The inner block ends the writer and closes the buffer before the bytes are used.
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);   // EXIF 6
        ASSERT_TRUE(writer.write(stored));
    }
    const auto image = ZVImage::initByReferencingFile(write(QStringLiteral("turned.tif"), tiff));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(100, 300));
    // The resolutions have to move with the sides. The upright picture is 100 pixels wide at 150
    // dpi, 48 points, and 300 pixels high at 300 dpi, 72 points. Left in place, they would give 24
    // × 144 points and distort the picture.
    EXPECT_EQ(bitmapRep(*image)->dpiX(), 150);
    EXPECT_EQ(bitmapRep(*image)->dpiY(), 300);
    EXPECT_EQ(image->pointSize(), Size(48, 72));
}

TEST_F(ZVImageFileTest, UpdatingTheOrientation)
{
    const auto image = ZVImage::initWithCGImage(solid(30, 10, qRgb(1, 2, 3)));
    // Only the horizontal resolution is set, so finding 300 in dpiY later proves the exchange.
    bitmapRep(*image)->setDpiX(300);
    // From no orientation to 1 is upright to upright, so nothing is exchanged. Only a change
    // between the upright orientations (1 to 4) and the turned ones (5 to 8) swaps the sides.
    image->updateOrientation(1);
    EXPECT_EQ(image->size(), Size(30, 10));
    image->updateOrientation(6);   // 1 to 6 exchanges width, height and resolutions
    EXPECT_EQ(image->size(), Size(10, 30));
    EXPECT_EQ(bitmapRep(*image)->dpiY(), 300);
    image->updateOrientation(8);   // 6 to 8 does not
    EXPECT_EQ(image->size(), Size(10, 30));
    // A second exchange on the step from 6 to 8 would have moved the 300 back to dpiX.
    EXPECT_EQ(bitmapRep(*image)->dpiY(), 300);
}

TEST_F(ZVImageFileTest, FilesWrittenAt300DpiReadBackAt300Dpi)
{
    const auto image = ZVImage::initWithCGImage(solid(300, 150, qRgb(10, 120, 250)));
    for (const char* extension : {"jpg", "png", "tif"}) {
        const QString file = path(QStringLiteral("out.") + QLatin1String(extension));
        // The resolution is passed explicitly here; it applies to the file and does not depend on
        // the picture's own.
        ASSERT_TRUE(image->writeToFile(file, true, 300, nullptr)) << extension;

        const auto back = ZVImage::initWithContentsOfFile(file);
        ASSERT_TRUE(back) << extension;
        EXPECT_EQ(back->size(), Size(300, 150)) << extension;
        // 300 and 150 pixels × 72 / 300 are 72 and 36 points. Exact equality needs the rounding on
        // reading, since a PNG cannot store 300 dpi exactly.
        EXPECT_EQ(back->pointSize(), Size(72, 36)) << extension;

        // An outside program reads the file as well, so an error shared by our writer and reader
        // cannot cancel itself out. The check is skipped where the tool is not installed.
        const auto identify = runInstalledTool(QStringLiteral("identify"),
                                               {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                                QStringLiteral("-format"), QStringLiteral("%x %y"), file},
                                               {.mergeOutput = true});
        if (identify) {
            EXPECT_EQ(identify->exitCode, 0) << identify->output.toStdString();
            const QStringList xy = QString::fromLocal8Bit(identify->output).trimmed().split(u' ');
            // Stops the test before the list is indexed if the output is not two numbers.
            ASSERT_EQ(xy.size(), 2) << identify->output.toStdString();
            // PNG stores whole dots per metre: 11811 is 299.9994 dpi.
            EXPECT_NEAR(xy[0].toDouble(), 300, 0.001) << extension;
            EXPECT_NEAR(xy[1].toDouble(), 300, 0.001) << extension;
        }
    }
    if (const auto tiffinfo = runInstalledTool(QStringLiteral("tiffinfo"), {path(QStringLiteral("out.tif"))}, {.mergeOutput = true})) {
        EXPECT_EQ(tiffinfo->exitCode, 0);
        EXPECT_TRUE(tiffinfo->output.contains("Resolution: 300, 300 pixels/inch")) << tiffinfo->output.toStdString();
    }
    if (const auto pngcheck = runInstalledTool(QStringLiteral("pngcheck"), {QStringLiteral("-v"), path(QStringLiteral("out.png"))},
                                               {.mergeOutput = true})) {
        EXPECT_EQ(pngcheck->exitCode, 0) << pngcheck->output.toStdString();
        // 300 dpi is 11811.02 dots per metre and is stored as 11811.
        EXPECT_TRUE(pngcheck->output.contains("11811x11811 pixels/meter (300 dpi)")) << pngcheck->output.toStdString();
    }
}

TEST_F(ZVImageFileTest, ResolutionZeroMeansThePicturesOwn)
{
    // A picture read at 150 dpi keeps it.
    const auto scan = ZVImage::initByReferencingFile(write(QStringLiteral("scan.png"), encode(solid(150, 75, qRgb(0, 0, 0)), "png", 150)));
    // This form takes no resolution, so the picture's own 150 dpi has to reach the TIFF.
    ASSERT_TRUE(scan->writeToFile(path(QStringLiteral("scan-copy.tif")), true, nullptr));
    const auto copy = ZVImage::initWithContentsOfFile(path(QStringLiteral("scan-copy.tif")));
    EXPECT_EQ(bitmapRep(*copy)->dpiX(), 150);

    // A picture without a point size (nothing to draw from yet) is written at 72 dpi,
    // not at an infinite resolution.
    const auto empty = ZVImage::initWithCGSize(Size(10, 5));
    // The written resolution cannot be worked out from an empty point size: 10 pixels over 0
    // points would be a division by zero. This is the case that needs the fallback to 72.
    ASSERT_EQ(empty->pointSize(), Size());
    ASSERT_TRUE(empty->writeToFile(path(QStringLiteral("empty.png"))));
    const auto back = ZVImage::initWithContentsOfFile(path(QStringLiteral("empty.png")));
    EXPECT_EQ(back->size(), Size(10, 5));
    EXPECT_EQ(bitmapRep(*back)->dpiX(), 72);
    // Also lets an outside checker confirm that the file is well formed.
    if (const auto pngcheck = runInstalledTool(QStringLiteral("pngcheck"), {path(QStringLiteral("empty.png"))}, {.mergeOutput = true})) {
        EXPECT_EQ(pngcheck->exitCode, 0) << pngcheck->output.toStdString();
    }
}

TEST_F(ZVImageFileTest, WritingChoosesTheTypeByExtension)
{
    const auto image = ZVImage::initWithCGImage(solid(4, 4, qRgb(1, 1, 1)));
    // Starts with a recognisable value, so the test can tell an error that was left alone from one
    // that was set.
    platform::Error error(QStringLiteral("untouched"), 7);

    // An extension with no matching file type gives false before anything is written: no file
    // appears and the error is not filled in. Callers cannot count on an error after every
    // failure.
    EXPECT_FALSE(image->writeToFile(path(QStringLiteral("a.gif")), true, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("untouched"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.gif"))));

    // The extension is matched without regard to case, and the start of the file shows that JPEG
    // was really chosen.
    ASSERT_TRUE(image->writeToFile(path(QStringLiteral("a.JPG")), true, &error));
    QFile jpeg(path(QStringLiteral("a.JPG")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpeg.readAll().startsWith("\xFF\xD8\xFF"));

    const QString unwritable = path(QStringLiteral("no-such-folder/a.png"));
    // The type is known here but the folder does not exist. Unlike an unsupported extension, a
    // failed write does set domain, code and path.
    EXPECT_FALSE(image->writeToFile(unwritable, true, &error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), ZVFileIOErrorWriteData);
    EXPECT_EQ(error.filePath(), unwritable);
}

TEST_F(ZVImageFileTest, WritingAFileDropsItsCachedPicture)
{
    const QString file = write(QStringLiteral("swap.png"), encode(solid(8, 8, qRgb(255, 0, 0)), "png", 72));
    const auto referenced = ZVImage::initByReferencingFile(file);
    // Drawing first puts the decoded red picture into the cache. Without this step the test would
    // pass even if writing left the cache alone.
    ASSERT_EQ(render(*referenced, Size(8, 8)).pixel(4, 4), qRgb(255, 0, 0));
    // Another picture object does the writing. The entry is found by the file's URL, so every
    // picture that refers to this file is affected.
    ASSERT_TRUE(ZVImage::initWithCGImage(solid(8, 8, qRgb(0, 255, 0)))->writeToFile(file));
    EXPECT_FALSE(entryOf(file));
    // The older reference decodes the file again and shows the new content; a stale entry would
    // still give red.
    EXPECT_EQ(render(*referenced, Size(8, 8)).pixel(4, 4), qRgb(0, 255, 0));
}

TEST_F(ZVImageFileTest, TheCacheHoldsTwentyAndEvictsTheOldest)
{
    std::vector<std::shared_ptr<ZVImage>> pictures;
    std::vector<QString> files;
    for (int i = 0; i < 22; ++i) {
        files.push_back(write(QStringLiteral("p%1.png").arg(i), encode(solid(4, 4, qRgb(i * 10, 0, 0)), "png", 72)));
        // Referencing alone adds nothing to the cache, so the loops below decide the order in
        // which entries are made.
        pictures.push_back(ZVImage::initByReferencingFile(files.back()));
    }
    // Decodes pictures 0 to 19 in order, which fills the cache exactly and makes 0 the oldest. The
    // lookup of 0 then moves it to the end, so 1 is the next to go, and after it 2.
    for (int i = 0; i < 20; ++i)
        ASSERT_FALSE(pictures[i]->CGImage().isNull());
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 20u);

    // The oldest goes first; one that was used again stays.
    ASSERT_TRUE(entryOf(files[0]));   // a hit: picture 0 is now the newest
    pictures[20]->CGImage();
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 20u);
    // This lookup is a hit as well and keeps picture 0 among the newest, while the failed one for
    // picture 1 changes nothing.
    EXPECT_TRUE(entryOf(files[0]));
    EXPECT_FALSE(entryOf(files[1]));
    pictures[21]->CGImage();
    EXPECT_FALSE(entryOf(files[2]));
    EXPECT_TRUE(entryOf(files[21]));

    // An evicted picture decodes again when it is needed.
    EXPECT_EQ(render(*pictures[1], Size(4, 4)).pixel(1, 1), qRgb(10, 0, 0));

    ZVImageRep::clearImageRepCache();
    EXPECT_EQ(ZVImageRep::imageRepCacheCount(), 0u);
    // Purging a picture whose entry is already gone must do no harm: it still draws from its file
    // afterwards.
    pictures[5]->purge();
    EXPECT_EQ(render(*pictures[5], Size(4, 4)).pixel(1, 1), qRgb(50, 0, 0));
}

TEST_F(ZVImageFileTest, WhichURLsArePictures)
{
    const QString pngContent = write(QStringLiteral("no-extension"), encode(solid(2, 2, 0), "png", 72));
    const QString text = write(QStringLiteral("notes"), "plain text");
    // Most of these paths are never created, so for them the extension alone has to decide. Only
    // the two files written above exist, and they have no extension, which leaves the content.
    const struct {
        QString file;
        bool isImageURL;
        bool fileBitmapAccepts;
    } cases[] = {
        {path(QStringLiteral("a.png")), true, true},
        {path(QStringLiteral("a.PNG")), true, true},
        {path(QStringLiteral("a.Png")), false, true},   // the file bitmap lower-cases, the picture does not
        {path(QStringLiteral("a.tiff")), true, true},
        {path(QStringLiteral("a.pdf")), true, false},    // the PDF page takes it, not the file bitmap
        {pngContent, false, true},                       // by content
        {text, false, false},
    };
    for (const auto& c : cases) {
        const QUrl url = QUrl::fromLocalFile(c.file);
        EXPECT_EQ(ZVImage::isImageURL(url), c.isImageURL) << c.file.toStdString();
        EXPECT_EQ(ZVFileBitmapImageRep::canInitWithURL(url), c.fileBitmapAccepts) << c.file.toStdString();
    }
    const struct {
        QByteArray data;
        // The data must begin with the five characters "%PDF-". Four of them are too short, and
        // the same text one byte later does not count.
        bool pdf;
    } data[] = {{"%PDF-1.4\n", true}, {"%PDF-", true}, {"%PDF", false}, {"", false}, {"x%PDF-", false}};
    for (const auto& d : data)
        EXPECT_EQ(ZVImage::isPDFData(d.data), d.pdf) << d.data.toStdString();
}

TEST_F(ZVImageFileTest, PicturesFromData)
{
    // The resolution stored in the data is not read.
    const auto image = ZVImage::initWithData(encode(solid(6, 3, qRgb(0, 0, 255)), "png", 300));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(6, 3));
    // Equal to the pixel size, which means 72 dpi, although the data was encoded with 300.
    EXPECT_EQ(image->pointSize(), Size(6, 3));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVMemoryBitmapImageRep>(image->imageRep()));
    // Undecodable and empty data both give no picture, unlike a file, which can be referenced
    // before anyone knows whether it decodes.
    EXPECT_FALSE(ZVImage::initWithData("garbage"));
    EXPECT_FALSE(ZVImage::initWithData(QByteArray()));
}

TEST_F(ZVImageFileTest, NamedPicturesComeFromTheResources)
{
    const auto placeholder = ZVImage::imageNamed(QStringLiteral("placeholder.png"));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->size(), Size(32, 32));
    // A second request answers the same object, so a change made to a named picture is seen by
    // everyone who asked for it.
    EXPECT_EQ(ZVImage::imageNamed(QStringLiteral("placeholder.png")), placeholder);
    EXPECT_FALSE(ZVImage::imageNamed(QStringLiteral("no-such-picture.png")));
    // The name has to include the extension; none is tried in its place.
    EXPECT_FALSE(ZVImage::imageNamed(QStringLiteral("placeholder")));
}

TEST_F(ZVImageFileTest, CodedForms)
{
    const QString file = write(QStringLiteral("coded.png"), encode(solid(5, 7, 0), "png", 144));
    const auto image = ZVImage::initByReferencingFile(file);
    image->setFlipped(true);
    // Set while the file's size is still unknown. Once the header is read, its 5 × 7 pixels
    // replace the 3 × 4 given here.
    image->setSize(Size(3, 4));
    ASSERT_EQ(image->size(), Size(5, 7));   // header read: 144 dpi, pixel size known

    MapCoder imageCoder;
    image->encodeWithCoder(imageCoder);
    auto decoded = std::make_shared<ZVImage>();
    ASSERT_TRUE(decoded->initWithCoder(imageCoder));
    EXPECT_TRUE(decoded->isFlipped());
    // The coder keeps the representation as an object, so the very same one comes back. The
    // representation's own coded form therefore needs the separate check below.
    EXPECT_EQ(decoded->imageRep(), image->imageRep());

    MapCoder repCoder;
    image->imageRep()->encodeWithCoder(repCoder);
    auto rep = std::make_shared<ZVFileBitmapImageRep>();
    ASSERT_TRUE(rep->initWithCoder(repCoder));
    EXPECT_EQ(rep->URL(), QUrl::fromLocalFile(file));
    // Size and resolution travel in the coded form, because the header had been read before
    // encoding.
    EXPECT_EQ(rep->pixelSize(), Size(5, 7));
    EXPECT_EQ(rep->dpiX(), 144);

    // Only file URLs are read back.
    repCoder.values[QStringLiteral("_URL")] = platform::Value(QStringLiteral("https://example.com/a.png"));
    auto remote = std::make_shared<ZVFileBitmapImageRep>();
    // Decoding still succeeds with a URL that is not a file; the address is dropped and the
    // representation is left without one.
    ASSERT_TRUE(remote->initWithCoder(repCoder));
    EXPECT_TRUE(remote->URL().isEmpty());

    // A coded bitmap without resolutions has resolution 0, which sizes count as 72 dpi.
    MapCoder bare;
    // Only the size is coded. The resolutions are looked up, found missing and decoded as 0.
    bare.encodeSize(Size(40, 20), u"_pixelSize");
    auto memory = std::make_shared<ZVMemoryBitmapImageRep>();
    ASSERT_TRUE(memory->initWithCoder(bare));
    EXPECT_EQ(memory->dpiX(), 0);
    EXPECT_EQ(memory->pointSize(), Size(40, 20));
}

TEST_F(ZVImageFileTest, CopiesAndCompressedCopies)
{
    const auto image = ZVImage::initWithCGImage(solid(12, 6, qRgb(200, 100, 50)));
    image->setFlipped(true);
    const auto copy = std::static_pointer_cast<ZVImage>(image->copy());
    // The flipped flag belongs to the original and is not copied.
    EXPECT_FALSE(copy->isFlipped());
    EXPECT_EQ(copy->size(), Size(12, 6));
    // The copy has its own representation, so changing one picture's resolution or orientation
    // does not touch the other's.
    EXPECT_NE(copy->imageRep(), image->imageRep());

    const auto compressed = image->compressedCopy();
    EXPECT_EQ(compressed->size(), Size(12, 6));
    // The tolerance of 6 per channel leaves room for lossy compression.
    EXPECT_TRUE(rgbNear(render(*compressed, Size(12, 6)).pixel(6, 3), qRgb(200, 100, 50), 6));

    // A file picture's copy refers to the same file.
    const QString file = write(QStringLiteral("c.png"), encode(solid(3, 3, 0), "png", 72));
    const auto referenced = ZVImage::initByReferencingFile(file);
    EXPECT_EQ(std::static_pointer_cast<ZVImage>(referenced->copy())->URL(), QUrl::fromLocalFile(file));
    // PNG of a PNG file is the file's own bytes.
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Equal byte for byte, so the file is passed through and not decoded and encoded again, which
    // could change its chunks and compression.
    EXPECT_EQ(referenced->PNGRepresentation(), original.readAll());
}

TEST_F(ZVImageFileTest, PicturesAreDrawnFromSeveralThreadsAtOnce)
{
    // More files than the cache holds, drawn and sampled by four threads: entries are
    // evicted and decoded again while others read them.
    constexpr int kFiles = 30;
    std::vector<std::shared_ptr<ZVImage>> pictures;
    for (int i = 0; i < kFiles; ++i)
        pictures.push_back(ZVImage::initByReferencingFile(
            write(QStringLiteral("t%1.png").arg(i), encode(solid(16, 8, qRgb(i * 8, 255 - i * 8, 7)), "png", 72))));
    // The threads only count mismatches, and the single check follows after they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the threads run. The other
        // captures are references, which hold because all threads are joined before the function
        // returns.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (int k = 0; k < kFiles; ++k) {
                    // Thread t steps through the files in strides of t + 1, shifted by one each
                    // round. With t = 2 and round 1 it visits 1, 4, 7 and so on, so the threads
                    // meet on some files and evict each other's on others.
                    const int i = (k * (t + 1) + round) % kFiles;
                    // Every file has its own colour, so a picture served from another file's entry
                    // is noticed. With i up to 29 the channels stay within 0 to 255.
                    const QRgb expected = qRgb(i * 8, 255 - i * 8, 7);
                    const QRgb got = render(*pictures[i], Size(16, 8)).pixel(3, 3);
                    if (got != expected)
                        ++wrong;
                    const platform::RGBAColor c = pictures[i]->colorAtX(15, 7);
                    // Rounding recovers the stored whole number from the float, which may lie
                    // slightly beside it.
                    if (std::lround(c.r * 255) != i * 8)
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // The limit has to hold after concurrent inserts too. It is an upper bound, as the order of
    // the evictions is not fixed.
    EXPECT_LE(ZVImageRep::imageRepCacheCount(), 20u);
}

TEST_F(ZVImageFileTest, LargePicturesDecodeUpToTheCap)
{
    // 6000 × 6000 pixels take 144 MB decoded: above Qt's own limit, below the cap.
    const QString large = write(QStringLiteral("large.jpg"), encode(solid(6000, 6000, qRgb(0, 0, 255)), "jpeg", 72));
    const auto image = ZVImage::initByReferencingFile(large);
    // 6000 × 6000 × 4 bytes are 144,000,000. The full size shows that the picture was neither
    // refused nor scaled down.
    EXPECT_EQ(image->imageRep()->CGImage().size(), QSize(6000, 6000));

    // A header that claims 20000 × 20000 pixels (1.6 GB): the size is known, the
    // decoder refuses the pixels without trying.
    QByteArray png = encode(solid(1, 1, 0), "png", 72);
    // Index of the chunk's type. The width follows 4 bytes after it and the height 8, both
    // big-endian, so 20000 is written as 00 00 4E 20.
    const int ihdr = png.indexOf("IHDR");
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t side = 20000;
        for (int b = 0; b < 4; ++b)
            png[ihdr + 4 + 4 * i + b] = char((side >> (24 - 8 * b)) & 0xFF);
    }
    // A PNG checksum covers the 4 type bytes and the 13 data bytes, 17 in all, and is stored right
    // behind them. It has to be renewed, or a reader could reject the changed header as damaged
    // and the size would not be known.
    const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + ihdr), 17));
    for (int b = 0; b < 4; ++b)
        png[ihdr + 17 + b] = char((crc >> (24 - 8 * b)) & 0xFF);
    const auto huge = ZVImage::initByReferencingFile(write(QStringLiteral("huge.png"), png));
    EXPECT_EQ(huge->size(), Size(20000, 20000));
    // The refusal shows as a null image, just like damaged data, while size() goes on answering
    // from the header.
    EXPECT_TRUE(huge->imageRep()->CGImage().isNull());
}

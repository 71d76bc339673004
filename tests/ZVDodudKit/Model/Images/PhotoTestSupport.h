#pragma once

// What the photo tests share: a comic with a real picture store, the shared test photos
// taken into it (a JPEG, and a PNG cut-out of a photo with transparent corners), and
// photos of the comic's default "Image" style on one of its pages.

#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace phototest {

// A photo file of the fixtures, at one pixel per point.
inline QImage photo(const char* name)
{
    QImage image(tftest::sourcePath(QStringLiteral("tests/fixtures/photos/")) + QString::fromLatin1(name));
    EXPECT_FALSE(image.isNull()) << name;
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

// The photo inside an ellipse that touches its sides; transparent outside.
inline QImage cutout(const QImage& source)
{
    QImage image(source.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, source.width(), source.height()));
    painter.setClipPath(ellipse);
    painter.drawImage(0, 0, source);
    return image;
}

class PhotoTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        page = pictures.comic->newPage();
        pictures.comic->addPage(page);
        coffee = pictures.add(photo("coffee-240.jpg"), QStringLiteral("coffee.jpg"));
        astronaut = pictures.add(photo("astronaut-256.jpg"), QStringLiteral("astronaut.jpg"));
        cutoutPhoto = pictures.add(cutout(photo("astronaut-256.jpg")), QStringLiteral("astronaut-cutout.png"));
    }

    // A photo of the picture with its frame at `frame`, on the page unless told otherwise.
    std::shared_ptr<Image> addPhoto(const std::shared_ptr<ImageHandle>& handle, platform::Rect frame, bool onPage = true)
    {
        auto image = std::make_shared<Image>(frame.size, Stylesheet::defaultStyleForType(QStringLiteral("Image")));
        image->setImageHandle(handle);
        image->setCenter(platform::Point(frame.midX(), frame.midY()));
        if (onPage)
            pictures.comic->addElementToElement(image, page);
        else
            image->setDodud(pictures.comic);
        return image;
    }

    drawingtest::PictureComic pictures;
    std::shared_ptr<Page> page;
    std::shared_ptr<ImageHandle> coffee;      // 240 × 160 JPEG
    std::shared_ptr<ImageHandle> astronaut;   // 256 × 256 JPEG
    std::shared_ptr<ImageHandle> cutoutPhoto;        // 256 × 256 PNG, transparent outside an ellipse
};

}  // namespace phototest

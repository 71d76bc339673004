/*
 * Runs one photo through a set of filters and rotoscope settings, draws the results as labelled
 * tiles on one sheet and saves it as a PNG. Each result is read back from the GPU into a QImage
 * and joins the tile list, whose first entry is the untouched photo. A filter that gives nothing
 * becomes an empty tile, so the run goes on and the size check names that tile by its label. The
 * tile checks do not stop the test, so the sheet is still written for inspection when some of them
 * fail.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>

using platform::Value;

namespace {

struct Tile {
    QString label;
    QImage picture;
};

// The picture through a chain of filters, each given its defaults and then the
// parameters.
using Parameters = std::vector<std::pair<const char16_t*, Value>>;

// Gives null when no filter has the name. The defaults go in before the parameters, since the
// other order would overwrite the settings under test. Calls can be nested, the inner result
// becoming the input of the outer filter.
std::shared_ptr<ZVGPUImage> apply(const QString& name, const std::shared_ptr<ZVGPUImage>& input, const Parameters& parameters)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(name);
    if (!filter)
        return nullptr;
    filter->setDefaults();
    for (const auto& [key, value] : parameters)
        filter->setValueForKey(value, key);
    filter->setInputImage(input);
    return filter->outputImage();
}

// The bytes are tightly packed RGBA, four to a pixel. QImage only borrows the buffer it is given
// here, so the copy is needed: the byte array is gone once the function returns.
QImage pictureOf(const std::shared_ptr<ZVGPUImage>& image)
{
    const QByteArray bytes = gputest::bytesOf(image);
    const int width = int(image->extent().size.width), height = int(image->extent().size.height);
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

}  // namespace

// One photo through every filter and rotoscope setting, for the eye; written into the
// build folder. The tiles must differ from the photo and from each other.
TEST(GPUFiltersContactSheet, EveryFilterAndRotoscopeSetting)
{
    // Must come before the first rotoscope render, because the painted filter is chosen once per
    // process and the tile labelled CIPainted10 relies on that choice.
    platform::UserDefaults::standard().setBool(QStringLiteral("ZVGPUUsePaintedFilter"), false);
    const QImage photo = gputest::photo(tftest::sourcePath(QStringLiteral("tests/fixtures/photos/astronaut-256.jpg")));
    ASSERT_FALSE(photo.isNull());
    const std::shared_ptr<ZVGPUImage> input = ZVGPUImage::initWithCGImage(photo, 1);

    auto rotoscope = [&](float level, int type, bool borders) {
        return apply(QStringLiteral("CIRotoscope"), input,
                     {{u"inputLevel", Value(level)}, {u"inputType", Value(type)}, {u"inputBorders", Value(borders)}});
    };
    std::vector<Tile> tiles;
    tiles.push_back({QStringLiteral("photo"), photo});
    auto add = [&](const QString& label, const std::shared_ptr<ZVGPUImage>& image) {
        tiles.push_back({label, image ? pictureOf(image) : QImage()});
    };
    add(QStringLiteral("CIGaussianBlur 4"), apply(QStringLiteral("CIGaussianBlur"), input, {{u"inputRadius", Value(4.0f)}}));
    add(QStringLiteral("CIGloom 10, 1"), apply(QStringLiteral("CIGloom"), input, {{u"inputIntensity", Value(1.0f)}}));
    add(QStringLiteral("CIUnsharpMask 2.5, 1.5"),
        apply(QStringLiteral("CIUnsharpMask"), input, {{u"inputIntensity", Value(1.5f)}}));
    add(QStringLiteral("CISharpenLuminance 2"),
        apply(QStringLiteral("CISharpenLuminance"), input, {{u"inputSharpness", Value(2.0f)}}));
    add(QStringLiteral("rotoscope 0.55"), rotoscope(0.55f, 0, true));
    add(QStringLiteral("0.55, no borders"), rotoscope(0.55f, 0, false));
    add(QStringLiteral("rotoscope 0.3"), rotoscope(0.3f, 0, true));
    add(QStringLiteral("rotoscope 0"), rotoscope(0.0f, 0, true));
    add(QStringLiteral("rotoscope 1"), rotoscope(1.0f, 0, true));
    add(QStringLiteral("lines 0.55 (pen)"), rotoscope(0.55f, 1, true));
    add(QStringLiteral("lines 1"), rotoscope(1.0f, 1, true));
    add(QStringLiteral("painted 0.55 (CIPainted10)"), rotoscope(0.55f, 2, true));
    add(QStringLiteral("painted 1, no borders"), rotoscope(1.0f, 2, false));
    // The unoptimised painted filter alone, on the Lab photo.
    add(QStringLiteral("CIPainted 10 alone"),
        apply(QStringLiteral("CILAB2RGB"),
              apply(QStringLiteral("CIPainted"), apply(QStringLiteral("CIRGB2LAB"), input, {}), {{u"inputRadius", Value(10.0f)}}),
              {}));
    add(QStringLiteral("CIPainted10 alone"),
        apply(QStringLiteral("CILAB2RGB"), apply(QStringLiteral("CIPainted10"), apply(QStringLiteral("CIRGB2LAB"), input, {}), {}),
              {}));

    // The cell takes its height from the photo's width too, so a photo taller than it is wide
    // would run into the next row.
    const int columns = 4, cell = photo.width() + 8, label = 18;
    // Rounds up so that a part-filled last row gets room: 16 tiles give (16 + 3) / 4 = 4 rows.
    const int rows = int((tiles.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * (cell + label), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            // With a photo 256 wide, tile 5 is in column 1 and row 1: x = 264 + 4 = 268 and y =
            // 282 + 4 = 286.
            const int x = int(i % columns) * cell + 4, y = int(i / columns) * (cell + label) + 4;
            painter.drawText(QRect(x, y, cell - 8, label - 4), Qt::AlignLeft | Qt::AlignVCenter, tiles[i].label);
            // The grey shows through where a result is transparent and marks the place of an empty
            // tile.
            painter.fillRect(QRect(x, y + label, photo.width(), photo.height()), QColor(200, 200, 200));
            painter.drawImage(x, y + label, tiles[i].picture);
        }
    }
    // Starts at 1 because tile 0 is the photo itself.
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].picture.size(), photo.size()) << tiles[i].label.toStdString();
        // QImage counts pictures of different formats as unequal whatever their pixels, so the
        // RGBA tile is converted before it is compared with the photo.
        EXPECT_NE(tiles[i].picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), photo) << tiles[i].label.toStdString();
        for (std::size_t j = 1; j < i; ++j)
            EXPECT_NE(tiles[i].picture, tiles[j].picture) << tiles[i].label.toStdString() << " = " << tiles[j].label.toStdString();
    }
    const QString file = tftest::contactSheetPath(QStringLiteral("gpu-filters.png"));
    // Saving does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", qPrintable(file));
}

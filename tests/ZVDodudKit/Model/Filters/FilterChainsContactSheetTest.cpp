/*
 * Runs the available filters over two photos and paints the results, with their names, onto one
 * large sheet that is saved as a PNG. Each photo gets its own block of rows, starting with the
 * unfiltered photo. Checks happen tile by tile while painting, so a filter that gives no picture
 * stops the test before the sheet is saved.
 */
#include <tests/support/GPUTestSupport.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Filters/FilterChain.h>
#include <ZVDodudKit/Model/Filters/FilterFactory.h>
#include <ZVDodudKit/Model/Filters/FilterOptions.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>

using platform::Value;

// Every shipped chain on two photos, with the options a photo 256 points wide on the
// page gets at the default strength; written into the build folder for the eye. Each
// tile must differ from its photo and from the other tiles of that photo.
TEST(FilterChainsContactSheet, EveryShippedChainOnTwoPhotos)
{
    platform::UserDefaults::standard().setBool(QStringLiteral("ZVGPUUsePaintedFilter"), false);
    const QStringList photos = {tftest::sourcePath(QStringLiteral("tests/fixtures/photos/astronaut-256.jpg")),
                                tftest::sourcePath(QStringLiteral("tests/fixtures/photos/coffee-240.jpg"))};
    const QStringList names = FilterFactory::availableFilters().keys();
    ASSERT_GE(names.size(), 12);

    // Each photo's tiles (the photo first) in rows of nine.
    const int cell = 264, label = 18, tilesPerPhoto = int(names.size()) + 1, perRow = 9;
    // Rounds up to whole rows: 12 filters make 13 tiles, and (13 + 8) / 9 gives 2 rows.
    const int rowsPerPhoto = (tilesPerPhoto + perRow - 1) / perRow;
    QImage sheet(perRow * cell, int(photos.size()) * rowsPerPhoto * (cell + label), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    // Declared after the sheet, so it is destroyed first if an assertion leaves the test early.
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (int row = 0; row < photos.size(); ++row) {
        const QImage bitmap = gputest::photo(photos[row]);
        ASSERT_FALSE(bitmap.isNull());
        const std::shared_ptr<ZVImage> photo = ZVImage::initWithCGImage(bitmap);
        // The resolution follows the photo's width: 256 pixels give 72, and 240 give 67.5.
        const platform::ValueMap options{{ZVDodudModel::FilterInputParameterOption, Value(0.5f)},
                                         {ZVDodudModel::FilterInputDPIOption, Value(float(bitmap.width() * 72.0 / 256.0))}};
        std::vector<QImage> tiles;
        for (int column = 0; column < tilesPerPhoto; ++column) {
            const QString name = column == 0 ? QStringLiteral("photo") : names[column - 1];
            QImage tile = bitmap;
            if (column > 0) {
                const std::shared_ptr<ZVImage> filtered = FilterFactory::applyFilterNamed(name, photo, options);
                ASSERT_TRUE(filtered) << name.toStdString();
                EXPECT_NE(filtered, photo) << name.toStdString();   // not the fallback
                tile = filtered->CGImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                EXPECT_EQ(tile.size(), bitmap.size()) << name.toStdString();
                EXPECT_NE(tile, bitmap) << name.toStdString();
                // Starts at 1 because tiles[0] is the photo itself, which also puts the name of
                // tile n at names[n - 1].
                for (std::size_t other = 1; other < tiles.size(); ++other)
                    EXPECT_NE(tile, tiles[other]) << name.toStdString() << " = " << names[int(other) - 1].toStdString();
            }
            tiles.push_back(tile);
            // In the second block with 2 rows per photo, column 10 lands at x = 1 * 264 + 4 = 268
            // and y = (2 + 1) * 282 + 4 = 850.
            const int x = column % perRow * cell + 4, y = (row * rowsPerPhoto + column / perRow) * (cell + label) + 4;
            painter.drawText(QRect(x, y, cell - 8, label - 4), Qt::AlignLeft | Qt::AlignVCenter, name);
            painter.drawImage(x, y + label, tile);
        }
    }
    painter.end();
    const QString file = tftest::contactSheetPath(QStringLiteral("filter-chains.png"));
    // Saving an image doesn't create missing folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(sheet.save(file));
    std::printf("contact sheet: %s\n", qPrintable(file));
}

// The toolbar tells a delegate that answers it of display and size mode changes; the
// toolbar's picture pull-down shows its picture with a small white arrow.

#include <ZVAppKit/Toolbar/ZVToolbar.h>
#include <ZVAppKit/Toolbar/ZVToolbarMenuButton.h>
#include <ZVAppKit/Toolbar/ZVToolbarMenuButtonCell.h>

#include <Platform/UI/Images/Image.h>

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Has both bases because the toolbar's delegate is a platform::ToolbarDelegate, while answering
// the mode changes takes ZVToolbarDelegate as well.
class Listener : public platform::ToolbarDelegate, public ZVToolbarDelegate {
public:
    void toolbarDidChangeDisplayMode(ZVToolbar*, int mode) override { seen.push_back("display " + std::to_string(mode)); }
    void toolbarDidChangeSizeMode(ZVToolbar*, int mode) override { seen.push_back("size " + std::to_string(mode)); }
    std::vector<std::string> seen;
};

TEST(Toolbar, TellsADelegateThatAnswers)
{
    ZVToolbar toolbar(QStringLiteral("DocumentToolbar"));
    Listener listener;
    toolbar.setDelegate(&listener);
    toolbar.setDisplayMode(platform::ToolbarDisplayModeIconOnly);
    toolbar.setSizeMode(platform::ToolbarSizeModeSmall);
    // Each setter reports at once, so the list follows the order of the calls. The 2s are the
    // values of the icon-only and small modes.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"display 2", "size 2"}));
    EXPECT_EQ(toolbar.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(toolbar.iconSize(), QSize(24, 24));

    platform::ToolbarDelegate silent;   // answers neither
    toolbar.setDelegate(&silent);
    toolbar.setDisplayMode(platform::ToolbarDisplayModeLabelOnly);
    // The mode changes even when the delegate can't be told. The replaced listener hears nothing
    // more, so its list stays at two entries.
    EXPECT_EQ(toolbar.displayMode(), platform::ToolbarDisplayModeLabelOnly);
    EXPECT_EQ(listener.seen.size(), 2u);
}

TEST(ToolbarMenuButton, APicturePullDownWithAWhiteArrow)
{
    QImage red(24, 24, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 30, 30));
    ZVToolbarMenuButton button(platform::Image::imageWithCGImage(red));
    EXPECT_EQ(button.size(), QSize(45, 34));
    platform::PopUpButtonCell* cell = button.popUpCell();
    EXPECT_TRUE(cell->pullsDown());
    // The cell's built-in arrow is off, and the white one is checked by its pixel below.
    EXPECT_EQ(cell->arrowPosition(), platform::PopUpButtonCell::NoArrow);
    EXPECT_FALSE(cell->isBordered());
    EXPECT_EQ(cell->bezelStyle(), platform::RegularSquareBezelStyle);
    // A pull-down shows its first item on the button, so that item holds the picture and has an
    // empty title.
    ASSERT_EQ(cell->numberOfItems(), 1);
    EXPECT_TRUE(cell->itemAtIndex(0)->title.isEmpty());
    EXPECT_TRUE(cell->itemAtIndex(0)->image);

    // The picture 5 left of the middle, the arrow beside its lower right corner.
    const platform::Rect r = cell->imageRectForBounds(platform::Rect(0, 0, 45, 34));
    // Centred, x would be (45 - 24) / 2 = 10.5, and 5 less is 5.5. y is (34 - 24) / 2 = 5.
    EXPECT_EQ(r, platform::Rect(5.5, 5, 24, 24));
    const QImage shown = button.grab().toImage();
    const QRgb picture = shown.pixel(12, 12);
    EXPECT_GT(qRed(picture), 150);
    EXPECT_LT(qGreen(picture), 80);
    // The pixel lies right of the picture, which ends at 29.5, and fully inside the triangle, so
    // its alpha is a full 255 with no blended edge.
    const QRgb arrow = shown.pixel(31, 15);   // inside the triangle (28.5, 14) (34.5, 14) (31.5, 18)
    EXPECT_EQ(qAlpha(arrow), 255);
    EXPECT_GT(qRed(arrow), 240);
    EXPECT_GT(qBlue(arrow), 240);
}

}  // namespace

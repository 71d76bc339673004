// The font pop-ups: the family menu dresses each entry once, just before it opens
// (headings, separators, families in their own faces at 14 points with room for them),
// and the style menu shows each style in that face of the button font's family. Also the
// toolbar's look-up of items by identifier.

#include <ZVAppKit/Fonts/ZVFontFamilyPopUpButton.h>
#include <ZVAppKit/Fonts/ZVFontStylePopUpButton.h>
#include <ZVAppKit/Toolbar/NSToolbar+ZVAdditions.h>

#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/support/Screenshots.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <vector>

using platform::Font;
using platform::PopUpButtonCell;

namespace {

// The prefix marks an entry as a heading. Dressing strips it, so this one ends up titled
// "Lettering".
const QString kHeading = ZVGraphicsKit::BundledFontPlistSectionTitlePrefix + QStringLiteral("Lettering");

// Counts the menu's updates before each opening.
class CountingFamilyButton : public ZVFontFamilyPopUpButton {
public:
    // Counts first and then hands over to the base class, which does the dressing; without that
    // call the items would stay plain.
    void menuNeedsUpdate(PopUpButtonCell& menu) override
    {
        ++updates;
        ZVFontFamilyPopUpButton::menuNeedsUpdate(menu);
    }
    int updates = 0;
};

// Opens the menu as a click does and closes it again; the actions it showed.
QList<QAction*> openMenu(platform::PopUpButton& button)
{
    // The click returns while the menu is still up, so its actions can be looked at. Callers must
    // then use closeMenu.
    button.performClick();
    QMenu* menu = button.openMenu();
    if (!menu) {
        ADD_FAILURE() << "the menu did not open";
        // The failure does not stop the test, so a caller that indexes the actions has to check
        // their number first.
        return {};
    }
    return menu->actions();
}
void closeMenu(platform::PopUpButton& button)
{
    // Does nothing if no menu is open. The events are processed so that work queued by the closing
    // is done before the test goes on.
    if (QMenu* menu = button.openMenu())
        menu->close();
    QCoreApplication::processEvents();
}

Font fontOf(const PopUpButtonCell::Item& item)
{
    // Reads the font at the first character only. An item with a plain title gives a null font.
    return item.attributedTitle ? Font::fromValue(item.attributedTitle->attribute(platform::NSFontAttributeName, 0)) : Font();
}


// What the X server shows under Xvfb (xcb); the widgets' own drawing elsewhere.
QImage screenShotOf(const std::vector<QWidget*>& widgets)
{
    // The union covers every widget given, so a button's window and its open menu come out in one
    // picture, at their real places on the screen.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(300);
        QRect area;
        for (QWidget* widget : widgets)
            area = area.united(widget->frameGeometry());
        area.adjust(-8, -8, 8, 8);
        return widgets.front()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // Without an X server only the last widget is drawn: for a window and its menu, the menu
    // alone.
    return widgets.back()->grab().toImage();
}
}  // namespace

// One opening of a menu with an entry of each kind: heading, separator, two installed families and
// one that is not installed. The items are checked first, then the actions the open menu made from
// them.
TEST(ZVFontFamilyPopUpButton, DressesHeadingsSeparatorsAndFamiliesInTheirOwnFaces)
{
    CountingFamilyButton button;
    PopUpButtonCell& cell = *button.popUpCell();
    EXPECT_NE(dynamic_cast<ZVSimpleTextPopUpButtonCell*>(&cell), nullptr);
    for (const QString& title : {kHeading, ZVGraphicsKit::BundledFontPlistSeparator, QStringLiteral("Comic Neue"),
                                 QStringLiteral("Courier Prime"), QStringLiteral("No Such Family Here")})
        button.addItemWithTitle(title);
    button.setTitle(QStringLiteral("Comic Neue"));
    EXPECT_EQ(button.updates, 0);   // nothing is dressed before the menu opens

    const QList<QAction*> actions = openMenu(button);
    EXPECT_EQ(button.updates, 1);
    ASSERT_EQ(cell.numberOfItems(), 5);
    // The tag is what marks an item as done, so every kind gets it, even the separator and the
    // family without a face.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cell.itemAtIndex(i)->tag, ZVFontPopUpDressedItemTag) << i;

    const PopUpButtonCell::Item& heading = *cell.itemAtIndex(0);
    EXPECT_EQ(heading.title, QStringLiteral("Lettering"));
    // Disabled, so that a heading cannot be chosen as if it were a family.
    EXPECT_FALSE(heading.enabled);
    EXPECT_EQ(heading.indentationLevel, 0);
    EXPECT_TRUE(cell.itemAtIndex(1)->separator);
    for (int i : {2, 3}) {
        const PopUpButtonCell::Item& family = *cell.itemAtIndex(i);
        EXPECT_EQ(family.indentationLevel, 1);
        EXPECT_TRUE(family.enabled);
        const Font font = fontOf(family);
        // The title stays the plain family name; the face is carried by the attributed title
        // alone.
        EXPECT_EQ(font.familyName(), family.title);
        EXPECT_EQ(font.pointSize(), 14);
        const platform::Value paragraph = family.attributedTitle->attribute(platform::NSParagraphStyleAttributeName, 0);
        // Stops the test before the next line would dereference a null style.
        ASSERT_NE(platform::ParagraphStyle::fromValue(paragraph), nullptr);
        EXPECT_GE(platform::ParagraphStyle::fromValue(paragraph)->minimumLineHeight, 22);
        EXPECT_EQ(family.attributedTitle->attribute(platform::NSBaselineOffsetAttributeName, 0).toDouble(), 7);
    }
    // A family that is not installed keeps its plain title, indented.
    const PopUpButtonCell::Item& missing = *cell.itemAtIndex(4);
    // Without a face there is nothing to dress it in, but it still lines up with the other
    // families below the heading.
    EXPECT_FALSE(missing.attributedTitle);
    EXPECT_EQ(missing.indentationLevel, 1);

    // The open menu shows the same: a disabled heading, a line, the families in their faces.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->font().family(), QStringLiteral("Comic Neue"));
    EXPECT_EQ(actions[3]->font().family(), QStringLiteral("Courier Prime"));
    // The indentation is part of the action's text, in front of the name, so the text ends with
    // the name and is longer than it.
    EXPECT_TRUE(actions[2]->text().endsWith(QStringLiteral("Comic Neue")));
    EXPECT_GT(actions[2]->text().size(), QStringLiteral("Comic Neue").size());   // indented
    closeMenu(button);
}

// Changes a dressed item by hand and adds new ones before opening again. Dressing gives a family
// an indentation of 1, so the 3 set by hand survives only if the item is skipped.
TEST(ZVFontFamilyPopUpButton, ItemsAreDressedOnceAndLaterItemsAtTheNextOpening)
{
    CountingFamilyButton button;
    PopUpButtonCell& cell = *button.popUpCell();
    button.addItemWithTitle(ZVGraphicsKit::BundledFontPlistSeparator);
    button.addItemWithTitle(QStringLiteral("Comic Neue"));
    openMenu(button);
    closeMenu(button);
    // A dressed item is left alone: a second opening does not restyle it.
    cell.itemAtIndex(1)->indentationLevel = 3;
    // The binding adds entries between the openings, a separator among them.
    button.addItemWithTitle(ZVGraphicsKit::BundledFontPlistSeparator);
    button.addItemWithTitle(QStringLiteral("DejaVu Serif"));
    openMenu(button);
    EXPECT_EQ(button.updates, 2);   // once per opening
    closeMenu(button);
    // All four entries are still there: the second separator neither replaces the first nor merges
    // with it.
    ASSERT_EQ(cell.numberOfItems(), 4);
    EXPECT_TRUE(cell.itemAtIndex(0)->separator);
    EXPECT_EQ(cell.itemAtIndex(1)->indentationLevel, 3);
    EXPECT_TRUE(cell.itemAtIndex(2)->separator);
    EXPECT_EQ(fontOf(*cell.itemAtIndex(3)).familyName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(cell.itemAtIndex(3)->tag, ZVFontPopUpDressedItemTag);
}

TEST(ZVFontFamilyPopUpButton, ChoosingAFamilyShowsItsPlainNameAsTheTitle)
{
    ZVFontFamilyPopUpButton button;
    button.addItemWithTitle(QStringLiteral("Comic Neue"));
    button.addItemWithTitle(QStringLiteral("Courier Prime"));
    // Opened and closed first so that the items are dressed; the title must be plain although the
    // chosen item then has an attributed one.
    openMenu(button);
    closeMenu(button);
    button.selectItemAtIndex(1);
    EXPECT_EQ(button.popUpCell()->title(), QStringLiteral("Courier Prime"));
    EXPECT_EQ(button.indexOfSelectedItem(), 1);
}

TEST(ZVFontStylePopUpButton, SettingTheTitleRestylesTheItemsInTheFamilysFaces)
{
    ZVFontStylePopUpButton button;
    EXPECT_NE(dynamic_cast<ZVSimpleTextPopUpButtonCell*>(button.popUpCell()), nullptr);
    EXPECT_EQ(button.popUpCell()->controlSize(), 2);
    const Font regular = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    // The test needs the DejaVu fonts installed and stops here if they are not.
    ASSERT_FALSE(regular.isNull());
    button.setFont(regular);
    // The styles as the assistant names them for that family, and one it has not.
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    // The names are asked of the assistant rather than written out, because they are localized.
    const QString bold = assistant->localizedStyleNameOfFont(Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 12));
    const QString oblique = assistant->localizedStyleNameOfFont(Font::fontWithName(QStringLiteral("DejaVuSans-Oblique"), 12));
    ASSERT_FALSE(bold.isEmpty());
    ASSERT_FALSE(oblique.isEmpty());
    button.addItemWithTitle(bold);
    // Placed between two real styles, so the test also shows that an unknown one does not keep
    // those after it from being styled.
    button.addItemWithTitle(QStringLiteral("Wobbly"));
    button.addItemWithTitle(oblique);
    // Adding an item does not style it; that waits for the title or the selection to be set.
    EXPECT_FALSE(button.popUpCell()->itemAtIndex(0)->attributedTitle);

    button.setTitle(bold);   // restyled at once
    EXPECT_EQ(button.popUpCell()->title(), bold);
    const double systemSize = Font::systemFontSizeForControlSize(0);
    const Font boldFace = fontOf(*button.popUpCell()->itemAtIndex(0));
    EXPECT_EQ(boldFace.fontName(), QStringLiteral("DejaVuSans-Bold"));
    // The faces take the system font size, not the 12 points of the font given to the button.
    EXPECT_EQ(boldFace.pointSize(), systemSize);
    EXPECT_FALSE(button.popUpCell()->itemAtIndex(1)->attributedTitle);   // no such face: plain
    EXPECT_EQ(fontOf(*button.popUpCell()->itemAtIndex(2)).fontName(), QStringLiteral("DejaVuSans-Oblique"));
    // The button's font is the last face; its family stays.
    EXPECT_EQ(button.font().fontName(), QStringLiteral("DejaVuSans-Oblique"));

    // Another family's font: selecting an item restyles in that family's faces.
    button.setFont(Font::fontWithName(QStringLiteral("DejaVuSerif"), 12));
    button.selectItemAtIndex(0);
    EXPECT_EQ(button.popUpCell()->title(), bold);
    // The same style name now leads to a different face, since it is looked up in the family of
    // the button's current font.
    EXPECT_EQ(fontOf(*button.popUpCell()->itemAtIndex(0)).familyName(), QStringLiteral("DejaVu Serif"));
    const QList<QAction*> actions = openMenu(button);
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->font().family(), QStringLiteral("DejaVu Serif"));
    // Qt may carry the boldness as a weight or only in the style name, so either will do.
    EXPECT_TRUE(actions[0]->font().bold() || actions[0]->font().styleName().contains(QStringLiteral("Bold")));
    closeMenu(button);
}

TEST(NSToolbarZVAdditions, FindsTheFirstItemWithTheIdentifier)
{
    platform::Toolbar empty(QStringLiteral("empty"));
    EXPECT_EQ(ZVAppKit::toolbarItemWithIdentifier(empty, QStringLiteral("zoom")), nullptr);
    platform::Toolbar toolbar(QStringLiteral("main"));
    QAction* zoom = toolbar.addAction(QStringLiteral("Zoom"));
    QAction* inspector = toolbar.addAction(QStringLiteral("Inspector"));
    // Shares its identifier with the first action on purpose: the look-up must return the one
    // added earlier.
    QAction* again = toolbar.addAction(QStringLiteral("Zoom again"));
    platform::Toolbar::setItemIdentifier(zoom, QStringLiteral("zoom"));
    platform::Toolbar::setItemIdentifier(inspector, QStringLiteral("inspector"));
    platform::Toolbar::setItemIdentifier(again, QStringLiteral("zoom"));
    EXPECT_EQ(ZVAppKit::toolbarItemWithIdentifier(toolbar, QStringLiteral("zoom")), zoom);
    EXPECT_EQ(ZVAppKit::toolbarItemWithIdentifier(toolbar, QStringLiteral("inspector")), inspector);
    // "Zoom" is the first action's label, not its identifier. Labels are not searched, and case
    // counts.
    EXPECT_EQ(ZVAppKit::toolbarItemWithIdentifier(toolbar, QStringLiteral("Zoom")), nullptr);
}

TEST(ZVFontFamilyPopUpButton, Screenshot)
{
    QWidget window;
    window.resize(220, 40);
    // Declared after its parent window, so it is destroyed first and the window does not try to
    // delete it.
    ZVFontFamilyPopUpButton button(&window);
    button.setGeometry(10, 9, 180, 22);
    const QStringList entries = {
        ZVGraphicsKit::BundledFontPlistSectionTitlePrefix + QStringLiteral("Lettering"),
        QStringLiteral("Comic Neue"), QStringLiteral("Courier Prime"), QStringLiteral("Courier Prime Sans"),
        ZVGraphicsKit::BundledFontPlistSeparator,
        ZVGraphicsKit::BundledFontPlistSectionTitlePrefix + QStringLiteral("Text"),
        QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
    };
    for (const QString& entry : entries)
        button.addItemWithTitle(entry);
    // Index 0 is a heading, so the first family is at 1.
    button.selectItemAtIndex(1);
    window.show();
    button.performClick();
    // The open menu goes into the list of widgets below, where a null pointer would be
    // dereferenced.
    ASSERT_TRUE(button.openMenu());
    QCoreApplication::processEvents();
    QTest::qWait(50);
    tftest::saveScreenshot(screenShotOf({&window, button.openMenu()}), QStringLiteral("ui-font-family-menu"));
    // The button's window is drawn by itself here, so the menu does not appear in this picture
    // although it is still open.
    tftest::saveScreenshot(window.grab().toImage(), QStringLiteral("ui-font-family-button"));
    closeMenu(button);
}

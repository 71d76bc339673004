// The date editor: the shared panel opens beside a point without its calendar part,
// titles its format items with the date in each pair of styles, reports every change to
// its delegate while open (the delegate here rewrites a date token of a text view, as
// the token's editor does), and after losing key status fades out, says so once and
// reports nothing more.

#include <ZVAppKit/DateEditor/ZVDateEditorPanelController.h>
#include <ZVAppKit/Gradients/detail/ObservationRelay.h>
#include <ZVAppKit/Text/ZVTextView.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <vector>

using platform::Range;
using ZVAdditions::descriptionWithDateStyle;
using ZVAdditions::DateFormatterStyle;

namespace {

constexpr std::uint32_t pair(unsigned dateStyle, unsigned timeStyle)
{
    return (dateStyle << 16) | timeStyle;
}

// The token's editor: writes every change of the panel back into the date token.
class TokenRewriter : public ZVDateEditorPanelDelegate {
public:
    explicit TokenRewriter(ZVTextView& view) : m_view(view) {}

    void dateEditorPanelDidClose(ZVDateEditorPanelController*) override { ++closes; }
    void dateFormatDidChangeForDateEditor(ZVDateEditorPanelController* panel) override
    {
        ++changes;
        const std::optional<Range> token = m_view.tokenRangeAtIndex(tokenIndex);
        ASSERT_TRUE(token);
        platform::ValueMap properties;
        properties.insert(QStringLiteral("date"), platform::Value(panel->date()));
        properties.insert(QStringLiteral("dateStyle"), platform::Value(panel->dateStyle()));
        properties.insert(QStringLiteral("timeStyle"), platform::Value(panel->timeStyle()));
        properties.insert(QStringLiteral("updateOnOpen"), platform::Value(panel->updateOnOpen()));
        const QString text = descriptionWithDateStyle(panel->date(), DateFormatterStyle(panel->dateStyle()),
                                                      DateFormatterStyle(panel->timeStyle()));
        m_view.setSelectedRange(*token);
        m_view.insertToken(QStringLiteral("date"), platform::AttributedString(text), &properties);
    }

    std::uint64_t tokenIndex = 0;
    int changes = 0;
    int closes = 0;

private:
    ZVTextView& m_view;
};

struct Fixture {
    Fixture()
    {
        document.show();
        view->setUndoManager(undo);
        view->resize(380, 80);
        view->setString(QStringLiteral("Due "));
        view->setSelectedRange(Range(4, 0));
        view->insertToken(QStringLiteral("date"), platform::AttributedString(QStringLiteral("someday")), nullptr);
        rewriter.tokenIndex = 4;
        panel.setDelegate(&rewriter);
        panel.setDate(when);
        panel.setDateAndTimeStyle(pair(3, 0));
        panel.setUpdateOnOpen(true);
        document.makeKeyAndOrderFront();
    }
    ~Fixture()
    {
        if (panel._window && panel._window->isVisible())
            document.makeKeyWindow();   // closes the panel
        QTest::qWait(300);
        panel.setDelegate(nullptr);
    }
    void open(platform::Point at = platform::Point(200, 400)) { panel.openAtLocation(at, &document); }
    QString tokenText() const { return view->string().mid(4); }

    ZVDateEditorPanelController& panel = ZVDateEditorPanelController::sharedZVDateEditorPanelController();
    platform::Window document{platform::Rect(100, 200, 400, 300), platform::TitledWindowMask};
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::unique_ptr<ZVTextView> view = std::make_unique<ZVTextView>();
    TokenRewriter rewriter{*view};
    QDateTime when{QDate(2026, 3, 14), QTime(15, 9, 26)};
};


// What the X server shows under Xvfb (xcb); the widgets' own drawing elsewhere.
QImage screenShotOf(const std::vector<QWidget*>& widgets)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(300);
        QRect area;
        for (QWidget* widget : widgets)
            area = area.united(widget->frameGeometry());
        area.adjust(-8, -8, 8, 8);
        return widgets.front()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    return widgets.back()->grab().toImage();
}
}  // namespace

TEST(ZVDateEditorPanelController, OneSharedControllerWithItsInterfaceFile)
{
    ZVDateEditorPanelController& panel = ZVDateEditorPanelController::sharedZVDateEditorPanelController();
    EXPECT_EQ(&ZVDateEditorPanelController::sharedZVDateEditorPanelController(), &panel);
    ASSERT_TRUE(panel._window && panel._menu && panel._calendarView);
    EXPECT_GT(panel._calendarView->height(), 0);
    EXPECT_FALSE(panel.isObserving());
}

TEST(ZVDateEditorPanelController, TheStylePairPacksDateAndTimeStyles)
{
    ZVDateEditorPanelController& panel = ZVDateEditorPanelController::sharedZVDateEditorPanelController();
    panel.setDateAndTimeStyle(3u << 16);
    EXPECT_EQ(panel.dateStyle(), 3u);
    EXPECT_EQ(panel.timeStyle(), 0u);
    EXPECT_EQ(panel.dateAndTimeStyle(), 196608u);
    panel.setTimeStyle(2);
    EXPECT_EQ(panel.dateAndTimeStyle(), pair(3, 2));
    EXPECT_EQ(panel.keyValueObject().valueForKey(u"dateAndTimeStyle").toUInt64(), pair(3, 2));
    panel.keyValueObject().setValueForKey(platform::Value(pair(1, 1)), u"dateAndTimeStyle");
    EXPECT_EQ(panel.dateStyle(), 1u);
    EXPECT_EQ(panel.timeStyle(), 1u);

    // Setting one style is a change of the pair for observers.
    std::vector<QString> heard;
    auto observer = std::make_shared<ZVAppKit::detail::ObservationRelay>(
        [&](QStringView key, platform::Object*, const platform::KeyValueChange&) { heard.push_back(key.toString()); });
    panel.keyValueObject().addObserver(observer.get(), u"dateAndTimeStyle", 0, nullptr);
    panel.setDateStyle(2);
    panel.keyValueObject().removeObserver(observer.get(), u"dateAndTimeStyle");
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("dateAndTimeStyle")});
}

TEST(ZVDateEditorPanelController, OpeningTitlesTheFormatItemsAndDropsUntaggedOnes)
{
    Fixture f;
    platform::PopUpButtonCell& menu = *f.panel._menu->popUpCell();
    platform::PopUpButtonCell::Item extra;
    extra.tag = int(pair(2, 1));
    menu.addItem(extra);
    platform::PopUpButtonCell::Item placeholder;
    placeholder.title = QStringLiteral("placeholder");
    menu.insertItem(placeholder, 0);
    const int count = menu.numberOfItems();
    f.open();
    ASSERT_EQ(menu.numberOfItems(), count - 1);
    EXPECT_EQ(menu.indexOfItemWithTitle(QStringLiteral("placeholder")), -1);
    for (int i = 0; i < menu.numberOfItems(); ++i) {
        const unsigned tag = unsigned(menu.itemAtIndex(i)->tag);
        EXPECT_EQ(menu.itemAtIndex(i)->title,
                  descriptionWithDateStyle(f.when, DateFormatterStyle(tag >> 16), DateFormatterStyle(tag & 0xFFFF)))
            << tag;
    }
    EXPECT_EQ(menu.itemAtIndex(count - 2)->title,
              descriptionWithDateStyle(f.when, ZVAdditions::DateFormatterMediumStyle, ZVAdditions::DateFormatterShortStyle));
    menu.removeItemAtIndex(count - 2);
}

TEST(ZVDateEditorPanelController, EveryEditWhileOpenRewritesTheToken)
{
    Fixture f;
    f.open();
    EXPECT_TRUE(f.panel.isObserving());
    EXPECT_TRUE(f.panel._window->isVisible());
    EXPECT_EQ(f.rewriter.changes, 0);   // opening is no edit

    // A style alone: one report.
    f.panel.setDateStyle(1);
    EXPECT_EQ(f.rewriter.changes, 1);
    EXPECT_EQ(f.tokenText(), descriptionWithDateStyle(f.when, ZVAdditions::DateFormatterShortStyle, ZVAdditions::DateFormatterNoStyle));

    // A choice in the format menu: its tag is the new pair, one report.
    platform::PopUpButtonCell& menu = *f.panel._menu->popUpCell();
    int fullWithTime = -1;
    for (int i = 0; i < menu.numberOfItems(); ++i)
        if (std::uint32_t(menu.itemAtIndex(i)->tag) == pair(4, 1))
            fullWithTime = i;
    ASSERT_GE(fullWithTime, 0);
    f.panel._menu->selectItemAtIndex(fullWithTime);
    EXPECT_EQ(f.panel.dateAndTimeStyle(), pair(4, 1));
    EXPECT_EQ(f.rewriter.changes, 2);
    EXPECT_EQ(f.tokenText(), descriptionWithDateStyle(f.when, ZVAdditions::DateFormatterFullStyle, ZVAdditions::DateFormatterShortStyle));

    // A new date retitles every item and rewrites the token.
    const QDateTime later(QDate(2027, 1, 2), QTime(8, 30));
    f.panel.setDate(later);
    EXPECT_EQ(f.rewriter.changes, 3);
    EXPECT_EQ(menu.itemAtIndex(fullWithTime)->title, f.tokenText());
    EXPECT_EQ(f.tokenText(), descriptionWithDateStyle(later, ZVAdditions::DateFormatterFullStyle, ZVAdditions::DateFormatterShortStyle));
    // The token keeps what the panel holds.
    const platform::ValueMap token =
        f.view->textStorage().attribute(ZVTokenAttributeName, 4).toMap();
    EXPECT_EQ(token.value(QStringLiteral("date")).toDate(), later);
    EXPECT_EQ(token.value(QStringLiteral("dateStyle")).toUInt64(), 4u);
    EXPECT_EQ(token.value(QStringLiteral("timeStyle")).toUInt64(), 1u);

    // "Today", and the update-on-open flag, each one report.
    const QDateTime before = QDateTime::currentDateTime();
    for (QPushButton* button : f.panel._window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Today"))
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.rewriter.changes, 4);
    EXPECT_GE(f.panel.date(), before.addSecs(-1));
    f.panel.setUpdateOnOpen(false);
    EXPECT_EQ(f.rewriter.changes, 5);
    EXPECT_FALSE(f.view->textStorage().attribute(ZVTokenAttributeName, 4).toMap().value(QStringLiteral("updateOnOpen")).toBool());
}

TEST(ZVDateEditorPanelController, TheCalendarPartGrowsTheWindowDownwardFromAFixedTop)
{
    Fixture f;
    f.panel.setCalendarShown(true);
    f.open(platform::Point(200, 700));   // room below for the calendar
    EXPECT_FALSE(f.panel.calendarShown());   // always opens without it
    const double h = f.panel._calendarView->height();
    const platform::Rect closed = f.panel._window->frame();
    f.panel.setCalendarShown(true);
    const platform::Rect opened = f.panel._window->frame();
    EXPECT_EQ(opened.size.height, closed.size.height + h);
    EXPECT_EQ(opened.origin.y + opened.size.height, closed.origin.y + closed.size.height);   // the top stays
    EXPECT_EQ(opened.origin.x, closed.origin.x);
    EXPECT_TRUE(f.panel._calendarView->isVisible());
    f.panel.setCalendarShown(true);   // no change
    EXPECT_EQ(f.panel._window->frame(), opened);
    f.panel.setCalendarShown(false);
    EXPECT_EQ(f.panel._window->frame(), closed);
    EXPECT_EQ(f.rewriter.changes, 0);   // not an edit of the token

    // Near the bottom of the screen the grown window moves up to stay on it.
    f.document.makeKeyWindow();
    QTest::qWait(300);
    f.open(platform::Point(200, 120));
    f.panel.setCalendarShown(true);
    const platform::Rect low = f.panel._window->frame();
    EXPECT_GE(low.origin.y, f.panel._window->screenVisibleFrame().origin.y);
}

TEST(ZVDateEditorPanelController, LosingKeyFadesOutClosesOnceAndStopsReporting)
{
    Fixture f;
    f.open();
    // Waits for the fades by their state, not by the clock: a loaded machine (the
    // sanitized test run on two cores) stretches a 250 ms animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.panel._window->windowOpacity() == 1.0; }, 5000));   // faded in
    f.document.makeKeyWindow();   // a click elsewhere
    EXPECT_EQ(f.rewriter.closes, 1);
    EXPECT_FALSE(f.panel.isObserving());
    // It fades out rather than vanishing: shown, and less than opaque, on the way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.panel._window->windowOpacity() < 1.0 || !f.panel._window->isVisible(); }, 5000));
    EXPECT_TRUE(f.panel._window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.panel._window->isVisible(); }, 5000));
    EXPECT_EQ(f.panel._window->parentWindow(), nullptr);
    EXPECT_DOUBLE_EQ(f.panel._window->windowOpacity(), 1.0);
    EXPECT_EQ(f.rewriter.closes, 1);
    const QString token = f.tokenText();
    f.panel.setDate(QDateTime(QDate(2030, 5, 5), QTime(1, 1)));
    f.panel.setDateStyle(2);
    EXPECT_EQ(f.rewriter.changes, 0);
    EXPECT_EQ(f.tokenText(), token);

    // The next opening reports again; the values stayed in the controller.
    f.open();
    EXPECT_EQ(f.panel.dateStyle(), 2u);
    f.panel.setTimeStyle(1);
    EXPECT_EQ(f.rewriter.changes, 1);
}

TEST(ZVDateEditorPanelController, APanelThatWentWithItsWindowIsMadeAgain)
{
    ZVDateEditorPanelController& panel = ZVDateEditorPanelController::sharedZVDateEditorPanelController();
    {
        platform::Window document(platform::Rect(100, 200, 400, 300), platform::TitledWindowMask);
        document.show();
        panel.openAtLocation(platform::Point(200, 400), &document);
        ASSERT_EQ(panel._window->parentWindow(), &document);
    }   // closed while the panel was its child
    EXPECT_FALSE(panel._window);
    platform::Window next(platform::Rect(100, 200, 400, 300), platform::TitledWindowMask);
    next.show();
    panel.openAtLocation(platform::Point(200, 400), &next);
    ASSERT_TRUE(panel._window && panel._menu && panel._calendarView);
    EXPECT_TRUE(panel._window->isVisible());
    next.makeKeyWindow();
    QTest::qWait(300);
}

TEST(ZVDateEditorPanelController, Screenshot)
{
    Fixture f;
    f.open(platform::Point(200, 700));
    f.panel.setCalendarShown(true);
    QTest::qWait(300);
    tftest::saveScreenshot(screenShotOf({f.panel._window.data()}), QStringLiteral("ui-date-editor"));
}

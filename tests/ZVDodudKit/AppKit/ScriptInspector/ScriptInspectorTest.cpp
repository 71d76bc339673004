// The "Script" inspector tab in an inspector panel of its own: adding, renaming and
// deleting keywords through the form's buttons and cell editors, what each change does
// to an open script editor, documents coming and going, and a picture of the tab.

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptInspector.h>

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/HVScriptFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>

#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/ModelTestSupport.h>
#include <tests/support/TestPaths.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// What the tab's document answers: its script.
class ComicObject : public Object {
public:
    // The getter reads the member when asked, so a test that puts another Script into `script` has
    // the new one answered from then on, without a fresh object.
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<ComicObject, Object>("ComicObject")
            .property("script", [](const ComicObject& c) { return Value(c.script); }, nullptr)
            .build();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<Script> script = std::make_shared<Script>();
};

// A document: a responder whose runtime object answers "script".
class Comic : public Responder {
public:
    // Default member initializers run before the constructor body, so `object` already exists when
    // it is handed over here.
    Comic() { setRuntimeObject(object); }
    // Goes through the object's current script on every call. After a case swaps the script, this
    // answers the new script's metadata, and a reference kept from before belongs to the old one.
    ScriptMetaData& metaData() const { return *object->script->metaData(); }
    std::shared_ptr<ComicObject> object = std::make_shared<ComicObject>();
};

// An open script: counts the stanza lists the editor hands over.
class RecordingView : public ZVDodudSubsystems::ScriptEditorView {
public:
    void setFontSize(double) override {}
    void setTabStops(const std::vector<TextTab>&) override {}
    void setTypingAttributes(const ValueMap&) override {}
    void setDefaultParagraphStyle(const ParagraphStyle&) override {}
    void setStanzas(const HVScriptMetaDataParser::StanzaList&) override { ++stanzaUpdates; }
    void setSelectedRange(Range) override {}
    void setNeedsDisplay() override {}
    int stanzaUpdates = 0;
};

// BOX and JOHN are not keywords in the default tables, so their lines start out as plain balloons
// of subtype 0. CAP makes "Midnight." a caption, and WHISPER makes "Psst." a balloon of subtype 4.
// The cases below change the tables and watch these lines change kind.
const char* const kScript = "PAGE 1\n\nPANEL 1: A rainy street.\n\nCAP: Midnight.\n\nBOX: Meanwhile.\n\n"
                            "MARY WHISPER: Psst.\n\nJOHN: Hey!\n";

class ScriptPanel : public ZVInspectorPanel {
public:
    void setupDefaultInspectors() override { addInspector(ZVInspector::inspector<HVScriptInspector>()); }
};

// The tags of a type: keywords, balloon tags as "KEYWORD=subtype".
QStringList tagsOf(const ScriptMetaData& metaData, const QString& type)
{
    // The order is that of the stored table, so comparisons with an expected list also check row
    // positions. The type must have an entry in the metadata, as the result is dereferenced
    // unchecked.
    QStringList tags;
    for (const Value& tag : metaData.metaDataForElementType(type)->tags()) {
        if (const auto balloon = tag.objectAs<BalloonMetaDataTag>())
            tags << QStringLiteral("%1=%2").arg(balloon->keywordTag()).arg(balloon->type());
        else
            tags << tag.toString();
    }
    return tags;
}

class ScriptInspectorTest : public ::testing::Test {
public:
    // Inspector and editor are not introduced to each other. They share the metadata of the
    // comic's script, and a change in the tab has to reach the recording view by way of
    // ScriptMetaDataChangedNotification.
    void SetUp() override
    {
        panel = ZVInspectorPanel::inspectorPanel<ScriptPanel>();
        inspector = dynamic_cast<HVScriptInspector*>(panel->inspectorNamed(QStringLiteral("ScriptInspectorItemIdentifier")));
        ASSERT_NE(inspector, nullptr);
        ASSERT_TRUE(inspector->view() && inspector->popup && inspector->tabView);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->_panelWindow()));

        editor->setTextView(view);
        editor->setScriptMetaData(comic.object->script->metaData());
        ASSERT_TRUE(editor->setScriptAsTextData(QByteArray(kScript)));
        // Called by hand to bring the views up to date with the text just set. The counter is
        // zeroed afterwards so that this first hand-over is not taken for an edit.
        editor->refreshScriptViews(Notification(ScriptMetaDataChangedNotification, nullptr));
        view->stanzaUpdates = 0;
    }

    // Hidden panels are state of the class, not of one panel, so it is reset for the next test.
    // Deferred deletions are sent explicitly because processEvents() alone does not carry them out
    // when no event loop is running.
    void TearDown() override
    {
        ZVInspectorPanel::hideAll();
        ZVInspectorPanel::_setHiddenInspectorPanels(std::nullopt);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void choose(int popupIndex) const { inspector->popup->selectItemAtIndex(popupIndex); }

    // Decided from the pop-up's selection and not from the tab view, so comparing the two checks
    // that the inspector really switched pages.
    TableView& visibleTable() const
    {
        return inspector->popup->indexOfSelectedItem() == 5 ? *inspector->balloonTableView : *inspector->standardTableView;
    }

    // The visible table's rows as they read, "KEYWORD" or "KEYWORD=subtype".
    QStringList shownRows() const
    {
        // Counts the rows of the vertical header, which are the ones the view has laid out, rather
        // than asking for numberOfRows(). A table that was not reloaded after a change therefore
        // shows up as a wrong list.
        TableView& table = visibleTable();
        QStringList rows;
        for (int row = 0; row < table.verticalHeader()->count(); ++row) {
            QString text = table.textAt(row, 0);
            if (table.numberOfColumns() > 1)
                text += QLatin1Char('=') + table.textAt(row, 1);
            rows << text;
        }
        return rows;
    }

    void press(const QString& title) const
    {
        // Buttons are found by their text, and the first match is clicked. A missing button fails
        // the test without stopping it.
        for (QToolButton* button : inspector->view()->findChildren<QToolButton*>())
            if (button->text() == title)
                return button->click();
        ADD_FAILURE() << "no button " << qPrintable(title);
    }
    void pressAdd() const { press(QStringLiteral("+")); }
    // The button's text is the minus sign U+2212; an ASCII hyphen would match no button.
    void pressDelete() const { press(QString(QChar(0x2212))); }

    // Types into the cell's editor and commits with Return, after `meanwhile`.
    void type(int row, int column, const QString& text, const std::function<void()>& meanwhile = {}) const
    {
        // The table is picked before `meanwhile` runs, so a callback that changes the pop-up does
        // not redirect the edit to the other table.
        TableView& table = visibleTable();
        // The table takes column before row, the reverse of this helper's own parameters.
        ASSERT_TRUE(table.editColumn(column, row));
        // A QPointer, since `meanwhile` may cause the cell's editor to be destroyed. It then reads
        // null and the Return key is left out instead of going to a dead widget.
        QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(table.indexWidget(table.model()->index(row, column)));
        ASSERT_NE(field, nullptr);
        field->setText(text);
        if (meanwhile)
            meanwhile();
        if (field)
            QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Matches the text without its keyword, such as "Psst." for "MARY WHISPER: Psst.". The texts
    // in kScript differ, so the first match is the one meant; null means the parse produced no
    // such stanza.
    std::shared_ptr<HVScriptStanza> stanzaWithText(const QString& text) const
    {
        for (const auto& stanza : editor->stanzas())
            if (stanza->text == text)
                return stanza;
        return nullptr;
    }

    ZVInspectorPanel* panel = nullptr;
    HVScriptInspector* inspector = nullptr;
    // SetUp gives this comic's script to the editor but leaves the inspector without a document. A
    // test that wants the tab filled has to call setDocument itself.
    Comic comic;
    std::shared_ptr<HVScriptEditorController> editor = std::make_shared<HVScriptEditorController>();
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
};

// Each case starts from a new script with default tables, performs one action through the form,
// and then compares the stored table, the visible rows, the notifications, the editor's updates
// and, where named, one re-parsed stanza.
TEST_F(ScriptInspectorTest, EditsStoreTheTableAtOnceAndTheOpenScriptFollows)
{
    // The default balloon table in stored order. The cases address it by row: row 1 is WHISPER=4.
    const QStringList balloons = {QStringLiteral("EXCLAIM=2"), QStringLiteral("WHISPER=4"), QStringLiteral("THOUGHT=1"),
                                  QStringLiteral("WEAK=5"),    QStringLiteral("CONT=13"),   QStringLiteral("CONT.=13")};
    // A negative row appends the tag, otherwise it replaces that row: balloonsWith(1,
    // "WHISPER=99") gives the defaults with the second entry exchanged.
    auto balloonsWith = [&](int row, const QString& tag) {
        QStringList tags = balloons;
        if (row < 0)
            tags << tag;
        else
            tags[row] = tag;
        return tags;
    };
    struct Stanza {
        const char* text = nullptr;   // none: not looked at
        QString type;
        std::int32_t subtype = 0;
    };
    // `tags` is the expected table of the type selected after `act`, which need not be the one
    // chosen by `popupIndex`: the last case moves on to the balloon table midway.
    struct Case {
        const char* name;
        int popupIndex;
        std::function<void(ScriptInspectorTest&)> act;
        QStringList tags;
        int changes;   // notifications, and so re-parses of the open script
        Stanza stanza;
    };
    const QString caption = ScriptElementTypeCaption, balloon = ScriptElementTypeBalloon;
    // The stanza shows that the parser took up the new table. With CAPTION renamed to BOX, "BOX:
    // Meanwhile." turns from a balloon into a caption, whose subtype is
    // kHVScriptStanzaSubTypeNotFound. In the last case it must remain a balloon, which shows that
    // BOX did not get into the captions.
    const std::vector<Case> cases = {
        {"adding twice to the caption table numbers the second keyword", 2,
         [](ScriptInspectorTest& t) {
             // Each press stores the table by itself, hence two changes for this case.
             t.pressAdd();
             t.pressAdd();
         },
         {QStringLiteral("CAP"), QStringLiteral("CAPTION"), QStringLiteral("new keyword"), QStringLiteral("new keyword 2")},
         2, {}},
        {"adding to the balloon table gives a speech keyword", 5, [](ScriptInspectorTest& t) { t.pressAdd(); },
         balloonsWith(-1, QStringLiteral("(new keyword)=0")), 1, {}},
        {"a keyword renamed to blanks stays", 2, [](ScriptInspectorTest& t) { t.type(1, 0, QStringLiteral(" \t  ")); },
         {QStringLiteral("CAP"), QStringLiteral("CAPTION")}, 0, {}},
        {"a renamed keyword is trimmed and parsed", 2, [](ScriptInspectorTest& t) { t.type(1, 0, QStringLiteral("\t BOX  ")); },
         {QStringLiteral("CAP"), QStringLiteral("BOX")}, 1, {"Meanwhile.", caption, kHVScriptStanzaSubTypeNotFound}},
        {"deleting without a selection stores the table unchanged", 2,
         [](ScriptInspectorTest& t) {
             // Row -1 clears the selection. The delete still stores the table and notifies once,
             // though no keyword goes.
             t.visibleTable().selectRow(-1);
             t.pressDelete();
         },
         {QStringLiteral("CAP"), QStringLiteral("CAPTION")}, 1, {}},
        {"deleting the selected row", 2,
         [](ScriptInspectorTest& t) {
             // Row 0 is CAP. Without it "CAP: Midnight." reads as a speaker named CAP, so the
             // stanza becomes a balloon of subtype 0.
             t.visibleTable().selectRow(0);
             t.pressDelete();
         },
         {QStringLiteral("CAPTION")}, 1, {"Midnight.", balloon, 0}},
        {"deleting a balloon keyword", 5,
         [](ScriptInspectorTest& t) {
             // Row 1 is WHISPER. "Psst." falls from subtype 4 to 0, and the expected list joins
             // the entries before and after index 1.
             t.visibleTable().selectRow(1);
             t.pressDelete();
         },
         QStringList(balloons).mid(0, 1) + QStringList(balloons).mid(2), 1, {"Psst.", balloon, 0}},
        {"WHISPER at subtype 1 makes thought balloons", 5, [](ScriptInspectorTest& t) { t.type(1, 1, QStringLiteral("1")); },
         balloonsWith(1, QStringLiteral("WHISPER=1")), 1, {"Psst.", balloon, 1}},
        {"a subtype above the outline types is kept", 5, [](ScriptInspectorTest& t) { t.type(1, 1, QStringLiteral("99")); },
         balloonsWith(1, QStringLiteral("WHISPER=99")), 1, {"Psst.", balloon, 99}},
        {"a negative subtype is kept", 5, [](ScriptInspectorTest& t) { t.type(1, 1, QStringLiteral("-1")); },
         balloonsWith(1, QStringLiteral("WHISPER=-1")), 1, {"Psst.", balloon, -1}},
        {"a balloon keyword renamed", 5, [](ScriptInspectorTest& t) { t.type(1, 0, QStringLiteral(" MUTTER ")); },
         balloonsWith(1, QStringLiteral("MUTTER=4")), 1, {}},
        // Stored again all the same.
        {"a balloon keyword renamed to blanks stays", 5, [](ScriptInspectorTest& t) { t.type(1, 0, QStringLiteral("   ")); },
         balloons, 1, {"Psst.", balloon, 4}},
        // The caption cell's editor is still open when the balloon table shows.
        {"an edit the type changed under goes nowhere", 2,
         [](ScriptInspectorTest& t) { t.type(1, 0, QStringLiteral("BOX"), [&t] { t.choose(5); }); }, balloons, 0,
         {"Meanwhile.", balloon, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script brings back the default tables, so no case depends on an earlier one. The
        // editor keeps its text and parses it again under the new metadata.
        comic.object->script = std::make_shared<Script>();
        editor->setScriptMetaData(comic.object->script->metaData());
        editor->refreshScriptViews(Notification(ScriptMetaDataChangedNotification, nullptr));
        view->stanzaUpdates = 0;
        // The comic is the same responder in each case, and setting the same document again
        // reloads nothing. Going through null makes the inspector pick up the new script.
        inspector->setDocument(nullptr);
        inspector->setDocument(&comic);
        choose(c.popupIndex);
        ASSERT_EQ(inspector->tabView->currentWidget(), &visibleTable());

        // Created after the set-up steps, so that it records what the action posts and nothing
        // earlier.
        modeltest::NotificationRecorder recorder({ScriptMetaDataChangedNotification});
        c.act(*this);
        // The stored table and the visible rows are checked separately: an edit could be stored
        // without a reload, or shown without being stored.
        EXPECT_EQ(tagsOf(comic.metaData(), inspector->selectedElementType()), c.tags);
        EXPECT_EQ(shownRows(), c.tags);
        EXPECT_EQ(recorder.notifications.size(), c.changes);
        for (const Notification& n : recorder.notifications)
            EXPECT_EQ(n.object().get(), &comic.metaData());
        EXPECT_EQ(view->stanzaUpdates, c.changes);
        // Cases without a text skip this block. Otherwise the fragment must carry the stanza's
        // subtype unchanged, including unusual ones such as 99, -1 and the not-found value.
        if (c.stanza.text) {
            const auto stanza = stanzaWithText(QString::fromUtf8(c.stanza.text));
            ASSERT_NE(stanza, nullptr);
            EXPECT_EQ(stanza->type, c.stanza.type);
            EXPECT_EQ(stanza->subtype, c.stanza.subtype);
            // What a drag of the stanza onto a page would make of it.
            const auto fragment =
                ZVDodudModel::scriptFragmentForStanzas(editor->scriptParser()->stanzaArrayForStanza(stanza), *editor->textStorage());
            ASSERT_NE(fragment, nullptr);
            EXPECT_EQ(fragment->subtype(), c.stanza.subtype);
        }
    }
}

TEST_F(ScriptInspectorTest, ReadsTheTablesOfTheDocumentItShows)
{
    // No document: nothing to list, nothing to add to.
    for (int index : {0, 2, 5}) {
        // Indexes 0 and 2 use the standard table and 5 the balloon table, so both are tried
        // without a document.
        choose(index);
        EXPECT_EQ(inspector->metaData(), nullptr);
        EXPECT_EQ(inspector->standardTableView->numberOfRows(), 0);
        EXPECT_EQ(inspector->balloonTableView->numberOfRows(), 0);
        pressAdd();
        EXPECT_EQ(visibleTable().numberOfRows(), 0);
    }

    Comic other;
    // A copy is edited and then stored in the other comic. The test later changes this same object
    // directly and expects a reload to show it, so it relies on the metadata holding this very
    // instance.
    auto caption = copyOf(*other.metaData().metaDataForElementType(ScriptElementTypeCaption));
    caption->setTags({Value(QStringLiteral("NARRATOR")), Value(QStringLiteral("BOX")), Value(QStringLiteral("INSET"))});
    other.metaData().setMetaDataForElementType(caption, ScriptElementTypeCaption);

    // The type is chosen before the document arrives, so setDocument itself has to fill the table
    // already showing.
    choose(2);
    inspector->setDocument(&comic);
    EXPECT_EQ(inspector->metaData().get(), &comic.metaData());
    EXPECT_EQ(shownRows(), QStringList({QStringLiteral("CAP"), QStringLiteral("CAPTION")}));
    inspector->setDocument(&other);
    EXPECT_EQ(shownRows(), QStringList({QStringLiteral("NARRATOR"), QStringLiteral("BOX"), QStringLiteral("INSET")}));

    // The same document again reloads nothing: a table changed behind the tab's back
    // keeps its old number of rows until a reload.
    caption->setTags({Value(QStringLiteral("NARRATOR"))});
    // One tag is stored now, but the header still counts the three rows loaded before;
    // reloadVisibleMetaData() brings it down to one.
    inspector->setDocument(&other);
    EXPECT_EQ(visibleTable().verticalHeader()->count(), 3);
    inspector->reloadVisibleMetaData();
    EXPECT_EQ(shownRows(), QStringList({QStringLiteral("NARRATOR")}));

    inspector->setDocument(nullptr);
    EXPECT_EQ(shownRows(), QStringList());
}

TEST_F(ScriptInspectorTest, TheTabsIdentityAndItsForm)
{
    EXPECT_EQ(inspector->tabTitle(), QStringLiteral("Script"));
    EXPECT_EQ(inspector->nibName(), QStringLiteral("HVScriptInspector"));
    EXPECT_EQ(inspector->identifier(), QStringLiteral("ScriptInspectorItemIdentifier"));
    const std::shared_ptr<Image> icon = inspector->tabIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), Size(17, 17));
    // The icon measures 17 points, so its representation for scale 2 has 17 × 2 = 34 pixels.
    EXPECT_EQ(icon->bestRepresentationForScale(2)->pixelsWide(), 34);

    // Page first; the pop-up's items name the types, the separator none.
    EXPECT_EQ(inspector->popup->indexOfSelectedItem(), 0);
    // Position in the list is the pop-up index. Index 4 is the separator, and 6 lies past the
    // balloon item to check that an index without a type names none.
    const QStringList types = {ScriptElementTypePage, ScriptElementTypePanel, ScriptElementTypeCaption,
                               ScriptElementTypeLettering, QString(), ScriptElementTypeBalloon, QString()};
    for (int index = 0; index < int(types.size()); ++index) {
        EXPECT_EQ(HVScriptInspector::keyFromIndex(index), types[index]) << index;
        const PopUpButtonCell::Item* item = inspector->popup->popUpCell()->itemAtIndex(index);
        if (index == 4) {
            EXPECT_TRUE(item && item->separator);
        } else if (item) {
            // A nonzero tag sets the balloon item apart from the types that use the standard
            // table.
            EXPECT_EQ(item->tag != 0, index == 5) << index;
        }
    }
    ASSERT_NE(inspector->terminatorTextField, nullptr);
    EXPECT_EQ(inspector->balloonTableView->columnIdentifier(0), QStringLiteral("tag"));
}

TEST_F(ScriptInspectorTest, Screenshot)
{
    // The picture needs a screen of ratio 2; where there is none the test is skipped, not failed.
    QScreen* hidpi = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == 2)
            hidpi = screen;
    if (!hidpi)
        GTEST_SKIP() << "no screen of ratio 2 (the test main's offscreen screens are not in use)";
    Window& window = *panel->_panelWindow();
    // The window is assigned to the screen and also moved inside its geometry, and events are
    // processed before the ratio is checked, since the change may arrive with them.
    window.setScreen(hidpi);
    window.move(hidpi->geometry().topLeft() + QPoint(40, 40));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.devicePixelRatioF(), 2);

    auto shout = std::make_shared<BalloonMetaDataTag>(QStringLiteral("SHOUT"), 2);
    // Stored before setDocument, so the table loads with SHOUT as its seventh row, after the six
    // defaults. It shares subtype 2 with EXCLAIM.
    auto balloons = copyOf(*comic.metaData().metaDataForElementType(ScriptElementTypeBalloon));
    ValueList tags = balloons->tags();
    tags.append(Value(shout));
    balloons->setTags(tags);
    comic.metaData().setMetaDataForElementType(balloons, ScriptElementTypeBalloon);
    inspector->setDocument(&comic);
    choose(5);
    visibleTable().selectRow(1);
    // Gives pending layout and painting time to finish before the window is grabbed.
    QTest::qWait(50);
    // The grab is in device pixels, so at ratio 2 the image is twice the window's logical width.
    // The file is written for looking at and is not compared with a reference.
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.width(), 2 * window.width());
    EXPECT_TRUE(shot.save(tftest::testOutputPath(QStringLiteral("script/inspector.png"))));
}

}  // namespace

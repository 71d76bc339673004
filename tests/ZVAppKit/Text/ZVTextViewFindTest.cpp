// The token text view as a client of the shared find panel: find next and previous wrap
// around, replace and replace all (undoable), and the panel's delegate is the view while
// it is first responder and no longer once it resigns or goes away.

#include "TokenTextFixture.h"

#include <ZVAppKit/Find/ZVFindPanel.h>

#include <gtest/gtest.h>

using namespace tokentest;
using platform::AttributedString;
using platform::Range;

namespace {

std::unique_ptr<ZVTextView> viewWithText(const QString& text, const std::shared_ptr<platform::UndoManager>& undo)
{
    auto view = std::make_unique<ZVTextView>();
    view->setUndoManager(undo);
    view->resize(300, 100);
    view->setString(text);
    view->setSelectedRange(Range(0, 0));
    return view;
}

}  // namespace

TEST(ZVTextViewFind, FindNextVisitsEachOccurrenceThenWrapsAround)
{
    auto undo = std::make_shared<platform::UndoManager>();
    auto view = viewWithText(QStringLiteral("cat and Cat"), undo);
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    view->findAll(nullptr);
    EXPECT_EQ(view->currentFindResultRange(), Range(0, 0));
    const std::vector<std::optional<Range>> expected = {Range(0, 3), Range(8, 3), std::nullopt, Range(0, 3)};
    for (const std::optional<Range>& match : expected) {
        const bool found = view->findPanelFindText(panel, QStringLiteral("cat"), ZVFindCaseInsensitiveSearch);
        EXPECT_EQ(found, match.has_value());
        if (match) {
            EXPECT_EQ(view->selectedRange(), *match);
            EXPECT_EQ(view->findIndicatorRange(), match);
        }
    }
    // Case matters without the case-insensitive option.
    view->findAll(nullptr);
    EXPECT_TRUE(view->findPanelFindText(panel, QStringLiteral("Cat"), 0));
    EXPECT_EQ(view->selectedRange(), Range(8, 3));
    // Nothing to find in an empty search or an empty text.
    EXPECT_FALSE(view->findPanelFindText(panel, QString(), ZVFindCaseInsensitiveSearch));
    auto empty = viewWithText(QString(), undo);
    EXPECT_FALSE(empty->findPanelFindText(panel, QStringLiteral("x"), ZVFindCaseInsensitiveSearch | ZVFindBackwardsSearch));
    EXPECT_FALSE(empty->findPanelFindText(panel, QStringLiteral("x"), ZVFindCaseInsensitiveSearch));
}

TEST(ZVTextViewFind, FindPreviousWrapsToTheEndAndFindsTheLastOccurrence)
{
    auto undo = std::make_shared<platform::UndoManager>();
    auto view = viewWithText(QStringLiteral("cat and Cat"), undo);
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    const std::uint32_t previous = ZVFindCaseInsensitiveSearch | ZVFindBackwardsSearch;
    view->findAll(nullptr);
    EXPECT_FALSE(view->findPanelFindText(panel, QStringLiteral("cat"), previous));   // nothing before the start
    // The match that ends with the text is found after wrapping around.
    EXPECT_TRUE(view->findPanelFindText(panel, QStringLiteral("cat"), previous));
    EXPECT_EQ(view->selectedRange(), Range(8, 3));
    EXPECT_TRUE(view->findPanelFindText(panel, QStringLiteral("cat"), previous));
    EXPECT_EQ(view->selectedRange(), Range(0, 3));
}

TEST(ZVTextViewFind, ReplaceTheCurrentMatchOrInsertAtTheSearchPosition)
{
    auto undo = std::make_shared<platform::UndoManager>();
    auto view = viewWithText(QStringLiteral("cat and Cat"), undo);
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    view->findAll(nullptr);
    // Nothing found yet: the text goes in at the search position.
    view->findPanelReplaceOccurrenceWithText(panel, QStringLiteral(">"));
    EXPECT_EQ(view->string(), QStringLiteral(">cat and Cat"));
    platform::UndoManager::closeEventGroups();
    ASSERT_TRUE(view->findPanelFindText(panel, QStringLiteral("cat"), ZVFindCaseInsensitiveSearch));
    view->findPanelReplaceOccurrenceWithText(panel, QStringLiteral("dog"));
    platform::UndoManager::closeEventGroups();
    EXPECT_EQ(view->string(), QStringLiteral(">dog and Cat"));
    EXPECT_EQ(view->currentFindResultRange(), Range(1, 3));
    ASSERT_TRUE(view->findPanelFindText(panel, QStringLiteral("cat"), ZVFindCaseInsensitiveSearch));
    EXPECT_EQ(view->selectedRange(), Range(9, 3));
    undo->undo();
    EXPECT_EQ(view->string(), QStringLiteral(">cat and Cat"));
    undo->undo();
    EXPECT_EQ(view->string(), QStringLiteral("cat and Cat"));
}

TEST(ZVTextViewFind, ReplacingAMatchInsideATokenReplacesTheWholeToken)
{
    TokenText t;
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    t.view->setSelectedRange(Range(0, 0));
    t.view->findAll(nullptr);
    ASSERT_TRUE(t.view->findPanelFindText(panel, QStringLiteral("3"), ZVFindCaseInsensitiveSearch));
    EXPECT_EQ(t.view->selectedRange(), T1);   // the match lies in a token: the token is shown
    const AttributedString before = t.text();
    t.step([&] { t.view->findPanelReplaceOccurrenceWithText(panel, QStringLiteral("soon")); });
    EXPECT_EQ(t.view->string(), QStringLiteral("Due soon on p1213."));
    EXPECT_FALSE(t.token(4));
    t.undo->undo();
    EXPECT_TRUE(t.text() == before);
}

TEST(ZVTextViewFind, ReplaceAllCountsExactlyAndIsOneUndoStep)
{
    auto undo = std::make_shared<platform::UndoManager>();
    auto view = viewWithText(QStringLiteral("Banana bandana"), undo);
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    view->setSelectedRange(Range(7, 7));
    panel->setFindText(QStringLiteral("a"));
    // The replacement holds the search text: the scan goes on after each replacement.
    EXPECT_EQ(view->findPanelReplaceAllOccurrencesWithText(panel, QStringLiteral("aa")), 6u);
    platform::UndoManager::closeEventGroups();
    EXPECT_EQ(view->string(), QStringLiteral("Baanaanaa baandaanaa"));
    EXPECT_EQ(view->selectedRange(), Range(7, 7));
    panel->setFindText(QStringLiteral("AN"));
    EXPECT_EQ(view->findPanelReplaceAllOccurrencesWithText(panel, QString()), 4u);
    platform::UndoManager::closeEventGroups();
    EXPECT_EQ(view->string(), QStringLiteral("Baaaa badaaa"));
    EXPECT_EQ(view->selectedRange(), Range(7, 5));   // cut to the shorter text
    undo->undo();
    EXPECT_EQ(view->string(), QStringLiteral("Baanaanaa baandaanaa"));
    undo->undo();
    EXPECT_EQ(view->string(), QStringLiteral("Banana bandana"));
    // Nothing to replace: nothing changes and nothing is left to undo.
    panel->setFindText(QStringLiteral("zzz"));
    EXPECT_EQ(view->findPanelReplaceAllOccurrencesWithText(panel, QStringLiteral("y")), 0u);
    EXPECT_FALSE(undo->canUndo());
    // A view that may not be edited replaces nothing.
    panel->setFindText(QStringLiteral("a"));
    view->setEditable(false);
    EXPECT_EQ(view->findPanelReplaceAllOccurrencesWithText(panel, QStringLiteral("o")), 0u);
    EXPECT_EQ(view->string(), QStringLiteral("Banana bandana"));
}

TEST(ZVTextViewFind, ThePanelsDelegateIsTheFirstResponderUntilItResignsOrGoes)
{
    auto undo = std::make_shared<platform::UndoManager>();
    ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
    auto first = viewWithText(QStringLiteral("one"), undo);
    auto second = viewWithText(QStringLiteral("two"), undo);
    first->becomeFirstResponder();
    EXPECT_EQ(panel->delegate(), first.get());
    second->becomeFirstResponder();
    EXPECT_EQ(panel->delegate(), second.get());
    first->resignFirstResponder();   // no longer the delegate: nothing to clear
    EXPECT_EQ(panel->delegate(), second.get());
    second->resignFirstResponder();
    EXPECT_EQ(panel->delegate(), nullptr);

    first->becomeFirstResponder();
    first.reset();   // gone while registered
    EXPECT_EQ(panel->delegate(), nullptr);
    EXPECT_TRUE(ZVFindPanel::sharedFindPanelExists());
}

/*
 * Makes at least 2000 random edits to a comic and checks that undo and redo lead back through each
 * state exactly. Editor picks the edits and the group sizes from one seeded generator, so a
 * failing run can be repeated. The test closes each group, saves the comic to bytes and keeps
 * them, then walks the undo stack down to the first state and up again, comparing at each stop.
 * The undo manager and the monitor must be in place before the first edit, or the stack and the
 * saved states would not match.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <QRegularExpression>

#include <random>

using namespace platform;

namespace {

class UndoReplayTest : public modeltest::ModelTest {
protected:
    // The comic's document; the date of the revision entry that the save adds is blanked.
    static QByteArray snapshot(const std::shared_ptr<Dodud>& comic)
    {
        // Two saves of the same comic at different moments would otherwise differ. The spaces of
        // the date can appear as they are or as %20, so the pattern takes both.
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d(%20| )\\d\\d:\\d\\d:\\d\\d(%20| )\\+0000"));
        return QString::fromUtf8(write(Value(comic))).replace(date, QStringLiteral("DATE")).toUtf8();
    }
};

// Random edits of every kind the comic records, in groups of one to nine.
class Editor {
public:
    Editor(std::shared_ptr<Dodud> comic, unsigned seed) : m_comic(std::move(comic)), m_random(seed)
    {
        // A copy is changed, so the default style that new panels start from stays as it is.
        auto ink = platform::copyOf(*panelStyle());
        ink->setName(QStringLiteral("Ink"));
        ink->setValueForKey(Value(3.0f), StyleStrokeWidth);
        // The style is added on construction, before the monitoring starts, so it is part of the
        // first state and not an edit to undo.
        m_comic->stylesheet()->addStyle(ink, QStringLiteral("Panel"));
    }

    void edit()
    {
        Dodud& comic = *m_comic;
        const auto mains = mainElements();
        int kind = pick(19);
        // With no element left a panel is added whatever the kind, because the pick from mains
        // below would divide by zero.
        if (mains.empty() || kind == 0) {
            auto panel = std::make_shared<Panel>(Size(10 + pick(200), 10 + pick(200)), panelStyle());
            panel->setCenter(Point(pick(600), pick(780)));
            const auto page = anyPage();
            // The end counts as a position too: with four elements the index runs from 0 to 4, and
            // 4 appends.
            comic.addElement(panel, page, std::size_t(pick(int(page->elements().size()) + 1)));
            return;
        }
        const std::shared_ptr<Element> e = mains[std::size_t(pick(int(mains.size())))];
        // Style values are tracked on the classes whose style has those fragments: a
        // group's style is its members' business, so a group is moved instead (every
        // group of edits changes something, so that it is one undo step).
        if (!e->isKindOfClass(Panel::staticClassInfo()) && (kind == 4 || kind == 5 || kind == 9))
            kind = 1;
        switch (kind) {
        case 1: e->moveToPoint(Point(pick(600) + 0.5, pick(780) + 0.25)); break;
        case 2: e->resizeToSize(Size(5 + pick(300), 5 + pick(300))); break;
        // The angle runs from -180.5 to 178.5 in whole steps, so it is never zero.
        case 3: e->rotateByDegrees(float(pick(360)) - 180.5f); break;
        case 4: e->setValueForKey(Value(float(pick(100)) / 100.0f), StyleFillOpacity); break;
        case 5: e->setValueForKey(Value(pick(2) == 0), StyleShadowEnabled); break;
        case 6: comic.removeElementsFromOwners({e}); break;
        case 7: e->setLocked(!e->locked()); break;
        case 8: {
            // Clipped by another panel of its page, or no longer.
            const auto page = e->page();
            // Each other element has a chance of one in three, and the last hit wins. Without a
            // hit, or when the hit is no Panel, the pointer stays null and the clipping panel is
            // cleared.
            std::shared_ptr<Panel> panel;
            for (const auto& other : page->elements())
                if (other != e && pick(3) == 0)
                    panel = std::dynamic_pointer_cast<Panel>(other);
            e->setShouldClip(true);
            e->setPanel(panel);
            break;
        }
        case 9:
            e->setStyleDef(comic.stylesheet()->styleWithName(pick(2) ? QStringLiteral("Ink") : StyleNameDefault, "Panel"));
            break;
        case 10:
            e->beginTransaction(QStringLiteral("drag"));
            e->moveToPoint(Point(pick(600), pick(600)));
            e->setAngle(float(pick(90)));
            e->endTransaction();
            break;
        case 11: {
            auto page = comic.newPage();
            comic.addPage(page, std::size_t(pick(int(comic.pages().size()) + 1)));
            // A page made during the run is not covered by the tracking begun earlier, so it is
            // started by hand once the page is in the comic.
            comic.startUndoTrackingElement(page);
            break;
        }
        case 12:
            // The last page stays, since kinds 12 to 14 pick from the pages and need at least one.
            // Facing pages are switched instead, so the edit still changes something.
            if (comic.pages().size() > 1)
                comic.deletePage(comic.pages()[std::size_t(pick(int(comic.pages().size())))]);
            else
                comic.setFacingPages(!comic.facingPages());
            break;
        case 13:
            comic.movePageFrom(std::size_t(pick(int(comic.pages().size()))), std::size_t(pick(int(comic.pages().size()))));
            break;
        case 14: {
            const auto page = comic.pages()[std::size_t(pick(int(comic.pages().size())))];
            page->setRestartPageNumber(pick(2) == 0);
            page->setNewPageNumber(pick(20));
            page->setUseMasterPage(pick(2) == 0);
            break;
        }
        case 16: {
            const auto page = e->page();
            // The position may lie past the end: with three elements it runs from 0 to 4, so
            // moveElement has to cope with that as well.
            page->moveElement(e, std::uint64_t(pick(int(page->elements().size()) + 2)));
            break;
        }
        case 17: {
            // Grouped with a neighbour on its page.
            const auto page = e->page();
            const auto& list = page->elements();
            const auto other = list[std::size_t(pick(int(list.size())))];
            // The neighbour may be the element itself. It is then grouped alone, as listing it
            // twice would put one element into the group two times.
            page->groupElements(other == e ? Element::ElementList{e} : Element::ElementList{e, other});
            break;
        }
        case 18:
            if (const auto group = std::dynamic_pointer_cast<GroupElement>(e))
                e->page()->ungroup(group);
            else
                e->setLocked(!e->locked());
            break;
        // Of the kinds 0 to 18 only 15 ends up here.
        default:
            if (pick(2))
                comic.setLeftMargin(float(pick(72)));
            else
                comic.setFacingPages(!comic.facingPages());
            break;
        }
    }

    // Gives 0 to n - 1, so n must be positive. The plain remainder is used because the standard
    // fixes the numbers of mt19937 but not those of its distributions, so a seed means the same
    // edits with any library.
    int pick(int n) { return int(m_random() % unsigned(n)); }

private:
    std::shared_ptr<StyleDef> panelStyle() const { return m_comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"); }
    std::shared_ptr<Page> anyPage()
    {
        const auto& pages = m_comic->pages();
        // One number more than there are pages stands for the master page: with three pages, 3
        // selects it. The comic must therefore have one.
        const std::size_t i = std::size_t(pick(int(pages.size()) + 1));
        return i == pages.size() ? m_comic->masterPage() : pages[i];
    }
    Element::ElementList mainElements() const
    {
        Element::ElementList mains;
        // Elements without a page, or no longer in its order, are left out, because edit uses
        // e->page() without a check. The result is a list of its own, so edits to the comic do not
        // disturb it.
        for (const auto& e : m_comic->elements())
            if (e->isMainElement() && e->page() && e->page()->zOrderIndexOfElement(*e) != Page::NotFound)
                mains.push_back(e);
        return mains;
    }

    std::shared_ptr<Dodud> m_comic;
    std::mt19937 m_random;
};

}  // namespace

TEST_F(UndoReplayTest, RandomEditsUndoneAndRedoneGiveBackEveryStepByteForByte)
{
    auto comic = Dodud::newDodud();
    comic->setMasterPage(comic->newPage());
    for (int i = 0; i < 3; ++i)
        comic->addPage(comic->newPage());
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    undo->setGroupsByEvent(false);
    // Zero means no limit. With one, the oldest of the 223 or more groups could be dropped and the
    // way back would end early.
    undo->setLevelsOfUndo(0);
    comic->setUndoManager(undo);
    Editor editor(comic, 36);
    auto monitor = std::make_shared<HVSmartUndoMonitor>(comic);
    monitor->beginMonitoring();

    // The first entry is the comic before any edit, so steps[i] is the state after i groups.
    std::vector<QByteArray> steps{snapshot(comic)};
    int edits = 0;
    while (edits < 2000) {
        undo->beginUndoGrouping();
        // The group size comes from the editor's generator too, so the seed decides the whole run.
        const int count = 1 + editor.pick(9);
        for (int i = 0; i < count; ++i)
            editor.edit();
        edits += count;
        undo->endUndoGrouping();
        // Saved after the group is closed, since this is the state that a single undo or redo has
        // to land on.
        steps.push_back(snapshot(comic));
    }
    // The test comes before the decrement: with four states i starts at 3 and the body sees 2, 1
    // and 0. This also ends the loop before the unsigned index is used below zero.
    for (std::size_t i = steps.size() - 1; i-- > 0;) {
        ASSERT_TRUE(undo->canUndo()) << "step " << i;
        undo->undo();
        ASSERT_EQ(snapshot(comic), steps[i]) << "undone to step " << i;
    }
    // The undos match the groups one to one, so nothing may be left on the stack, such as a change
    // recorded outside a group.
    EXPECT_FALSE(undo->canUndo());
    // Starts at 1, because the first redo leads from steps[0] to steps[1].
    for (std::size_t i = 1; i < steps.size(); ++i) {
        ASSERT_TRUE(undo->canRedo()) << "step " << i;
        undo->redo();
        ASSERT_EQ(snapshot(comic), steps[i]) << "redone to step " << i;
    }
    monitor->endMonitoring();
    // Ending the monitoring must also end the undo tracking on the comic, not just the watching.
    EXPECT_FALSE(comic->undoTrackingIsActive());
}

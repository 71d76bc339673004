/*
 * Keeps editing a page on the calling thread until a flag is set from elsewhere. The constructor
 * gives the comic a new undo manager and starts tracking, and the destructor ends it; the comic is
 * held by reference and must outlive the editor.
 */
#include <tests/support/ConcurrentPageEditor.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace platform;

namespace modeltest {

ConcurrentPageEditor::ConcurrentPageEditor(Dodud& comic)
    : m_comic(comic), m_undo(std::make_shared<ZVCoalescingUndoManager>())
{
    // editUntil opens and closes the undo groups itself, one a round.
    m_undo->setGroupsByEvent(false);
    m_comic.setUndoManager(m_undo);
    m_comic.beginUndoTracking();
}

ConcurrentPageEditor::~ConcurrentPageEditor() { m_comic.endUndoTracking(); }

// Returns 0 without an edit when the flag is already set.
int ConcurrentPageEditor::editUntil(const std::shared_ptr<Page>& page, const std::atomic<bool>& done)
{
    int round = 0;
    while (!done) {
        m_undo->beginUndoGrouping();
        // Walks a copy of the list, so changes to the page's own list can't disturb the loop.
        for (const auto& element : Element::ElementList(page->elements())) {
            element->moveToPoint(Point(100 + round % 50, 200 + round % 70));
            element->setValueForKey(Value(float(round % 10) / 10.0f), StyleFillOpacity);
            if (const std::shared_ptr<StyleDef> style = element->styleDef())
                style->setValueForKey(Value(float(1 + round % 5)), StyleStrokeWidth);
        }
        // Borrows the first element's style, so the page must hold at least one element.
        auto added = std::make_shared<Element>(Size(30, 30), page->elements().front()->styleDef());
        m_comic.addElementToElement(added, page);
        // Even rounds keep their element: four rounds leave the page with two more.
        if (round % 2)
            m_comic.removeElementsFromOwners({added});
        m_undo->endUndoGrouping();
        ++round;
    }
    return round;
}

}  // namespace modeltest

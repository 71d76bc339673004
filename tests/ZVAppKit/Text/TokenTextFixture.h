/*
 * Builds a token text view in a known state and drives it the way a user would. The constructor
 * types the text and inserts the tokens, then empties the undo stack, so the first undo in a test
 * belongs to that test. Key and mouse helpers send events through the view's event router instead
 * of calling editing methods. A key press also ends its undo group, while mouse events and direct
 * calls on the view leave the group open unless wrapped in a step. The delegate only records what
 * it is told, and a test has to set it on the view itself.
 */
#pragma once

// A token text view with its own undo manager and the text
//   "Due " [date "May 3"] " on p" [page "12"][page "13"] "."
// (tokens T1 at 4–8, T2 at 14–15, T3 at 16–17, length 19), made by typing and
// inserting tokens, with the undo steps of that cleared.

#include <ZVAppKit/Text/ZVTextView.h>

#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/UI/Events/Event.h>

#include <memory>

namespace tokentest {

// Each range is a location and a length. "Due " fills 0–3, so the date starts at 4; " on p" fills
// 9–13, so the first page token starts at 14. The second starts at 14 + 2 = 16 with no character
// between them. Changing the constructor's text means changing these too.
inline const platform::Range T1(4, 5), T2(14, 2), T3(16, 2);

// A delegate that records the token clicks.
class Delegate : public platform::TextViewDelegate, public ZVTextViewDelegate {
public:
    void textViewClickedOnToken(ZVTextView*, const platform::ValueMap& token, platform::Point, std::uint64_t index) override
    {
        // The 1 stands for the single-click callback, not for a count taken from the event; the
        // double-click callback records 2.
        clicks.push_back({1, token.value(ZVTokenKindKey).toString(), index});
    }
    void textViewDoubleClickedOnToken(ZVTextView*, const platform::ValueMap& token, platform::Point, std::uint64_t index) override
    {
        clicks.push_back({2, token.value(ZVTokenKindKey).toString(), index});
    }
    void textViewTypingAttributesDidChange(ZVTextView*, const platform::ValueMap& attributes) override
    {
        lastTypingAttributes = attributes;
    }
    void continuousSpellCheckToggledInTextView(ZVTextView*) override { ++spellCheckToggles; }
    struct Click {
        int count;
        QString kind;
        std::uint64_t index;
        // Lets a test compare the whole list of clicks at once, order included.
        bool operator==(const Click&) const = default;
    };
    std::vector<Click> clicks;
    platform::ValueMap lastTypingAttributes;
    int spellCheckToggles = 0;
};

struct TokenText {
    TokenText()
    {
        view = std::make_unique<ZVTextView>();
        view->setUndoManager(undo);
        // Set before the first insertion, because the tokens below copy the view's typing
        // attributes and so get the same font as the typed text.
        view->setTypingAttributes({{platform::NSFontAttributeName, platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 14).toValue()}});
        view->resize(320, 120);
        view->insertText(QStringLiteral("Due "));
        view->insertToken(QStringLiteral("date"), platform::AttributedString(QStringLiteral("May 3"), view->typingAttributes()), nullptr);
        view->insertText(QStringLiteral(" on p"));
        view->insertToken(QStringLiteral("page"), platform::AttributedString(QStringLiteral("12"), view->typingAttributes()), nullptr);
        view->insertToken(QStringLiteral("page"), platform::AttributedString(QStringLiteral("13"), view->typingAttributes()), nullptr);
        view->insertText(QStringLiteral("."));
        // The group holding the insertions is ended before the stack is emptied, so a test starts
        // with nothing to undo.
        platform::UndoManager::closeEventGroups();
        undo->removeAllActions();
    }

    // The text with its attributes, tokens included.
    platform::AttributedString text() const { return platform::AttributedString(view->textStorage()); }
    std::optional<platform::Range> token(std::uint64_t index) const { return view->tokenRangeAtIndex(index); }
    // One user action and the end of its event.
    template <class F>
    void step(F action)
    {
        // Ending the group after the action keeps two steps in a row from being undone as one.
        action();
        platform::UndoManager::closeEventGroups();
    }
    // The middle of a character in the view's (window) coordinates.
    platform::Point pointOf(std::uint64_t index) const
    {
        // The index must name an existing character, since the first rectangle is taken unchecked.
        // The layout's rectangles are relative to the text container, hence the container origin
        // added below.
        const auto rects = view->layoutManager().rectArrayForCharacterRange(platform::Range(index, 1), &view->textContainer());
        const platform::Rect r = rects.front();
        return platform::Point(r.origin.x + r.size.width / 2 + view->textContainerOrigin().x,
                               r.origin.y + r.size.height / 2 + view->textContainerOrigin().y);
    }
    void mouse(platform::EventType type, platform::Point at, int clicks = 1, std::uint64_t flags = 0)
    {
        view->eventRouter().dispatch(platform::Event::mouseEvent(type, at, flags, platform::Event::currentTimestamp(), view.get(), clicks));
    }
    void click(std::uint64_t index, int clicks = 1)
    {
        mouse(platform::EventType::LeftMouseDown, pointOf(index), clicks);
        mouse(platform::EventType::LeftMouseUp, pointOf(index), clicks);
    }
    void key(int keyCode, std::uint64_t flags = 0, const QString& characters = QString())
    {
        step([&] {
            view->eventRouter().dispatch(platform::Event::keyEvent(platform::EventType::KeyDown, characters, keyCode, flags,
                                                                   platform::Event::currentTimestamp(), view.get()));
        });
    }

    // Declared before the view, so it is destroyed after it.
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::unique_ptr<ZVTextView> view;
};

}  // namespace tokentest

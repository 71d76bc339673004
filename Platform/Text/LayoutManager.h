#pragma once

// The layout manager: lays the characters of a text storage out as lines in its text
// containers and draws them.
//
// Lines. Each paragraph (characters up to and including a paragraph separator) is
// shaped and broken into lines by a QTextLayout, which gives shaping, bidirectional
// reordering and font fallback. For each line the layout manager proposes a rect (at
// the container's top or below the previous line, the container's width, the line's
// height) to its typesetter, which asks the text container for the line fragment rect;
// the line is then broken to the fragment's width (less the container's padding and
// the paragraph's indents) and placed in it. One fragment per line. A container that
// refuses a line passes the rest of the text to the next container; text that no
// container takes stays unlaid.
//
// Glyphs. Glyph indexes are character indexes: each character has one glyph slot, in
// logical order. The slot of a character that begins a cluster holds the cluster's
// first glyph (the following characters of a multi-character cluster hold its further
// glyphs, then the null glyph: a ligature of two characters is the ligature glyph and
// NSNullGlyph); paragraph and line separators hold NSControlGlyph. Drawing does not use
// the slots: it draws every glyph Qt shaped, at Qt's positions.
//
// Coordinates are those of the container: points, y down from its top. Layout is done
// when a question needs it (background layout never runs), up to the paragraph that
// answers the question; edits and geometry changes discard the layout from where they
// begin.
//
// Owned by its text storage (addLayoutManager); owns its containers and typesetter.
// Main thread only, like the platform's text system. Made with std::make_shared.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Graphics/GlyphRun.h>
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QRawFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class GraphicsContext;
class LayoutManagerDelegate;
class TextContainer;
class TextStorage;
class Typesetter;

// Glyph slots that hold no glyph of a font.
constexpr std::uint32_t NSNullGlyph = 0;
constexpr std::uint32_t NSControlGlyph = 0x00FFFFFF;

class LayoutManager : public Object {
public:
    LayoutManager();
    ~LayoutManager() override;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // ---- The text storage, containers, typesetter and delegate
    TextStorage* textStorage() const { return m_textStorage; }
    // Called by TextStorage::addLayoutManager / removeLayoutManager.
    void setTextStorage(TextStorage* textStorage);
    // Moves every layout manager of the current storage to `textStorage`.
    void replaceTextStorage(const std::shared_ptr<TextStorage>& textStorage);

    const std::vector<std::shared_ptr<TextContainer>>& textContainers() const { return m_containers; }
    void addTextContainer(const std::shared_ptr<TextContainer>& container);
    void insertTextContainer(const std::shared_ptr<TextContainer>& container, std::size_t index);
    void removeTextContainerAtIndex(std::size_t index);

    const std::shared_ptr<Typesetter>& typesetter() const { return m_typesetter; }
    void setTypesetter(std::shared_ptr<Typesetter> typesetter);

    // Not owned.
    void setDelegate(std::weak_ptr<LayoutManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<LayoutManagerDelegate> delegate() const { return m_delegate.lock(); }

    // Kept for callers that ask; layout never runs in the background here.
    virtual bool backgroundLayoutEnabled() const { return m_backgroundLayoutEnabled; }
    void setBackgroundLayoutEnabled(bool enabled) { m_backgroundLayoutEnabled = enabled; }

    // ---- Invalidation
    // The storage's report of an edit: `newCharRange` in today's characters, `delta` the
    // change in length.
    virtual void processEditingForTextStorage(TextStorage& textStorage, std::uint32_t editMask, Range newCharRange,
                                              std::int64_t delta, Range invalidatedCharRange);
    // The container's size, padding or shape changed: its layout and that of the
    // containers after it are discarded.
    virtual void textContainerChangedGeometry(TextContainer* container);
    // Discards glyphs and layout of the paragraphs touching the range.
    void invalidateGlyphsForCharacterRange(Range charRange, std::int64_t delta, Range* actualCharRange = nullptr);
    void invalidateLayoutForCharacterRange(Range charRange, Range* actualCharRange = nullptr);

    // ---- Layout
    void ensureLayoutForTextContainer(TextContainer* container);
    void ensureLayoutForGlyphRange(Range glyphRange);
    void ensureLayoutForCharacterRange(Range charRange);
    void ensureLayoutForBoundingRect(Rect bounds, TextContainer* container);
    void ensureLayoutOfAllText();
    // The first character (glyph) not laid out yet, without laying anything out; the
    // text length when all is done.
    std::uint64_t firstUnlaidCharacterIndex();
    std::uint64_t firstUnlaidGlyphIndex() { return firstUnlaidCharacterIndex(); }

    // ---- Glyphs and characters
    std::uint64_t numberOfGlyphs() const;
    bool isValidGlyphIndex(std::uint64_t glyphIndex) const { return glyphIndex < numberOfGlyphs(); }
    // The glyph of a slot (lays the text out up to it). NSNullGlyph outside the text.
    std::uint32_t glyphAtIndex(std::uint64_t glyphIndex, bool* isValidIndex = nullptr);
    // The glyphs of a range with, for each, its character and its bidirectional
    // embedding level; each output may be null. Answers the number of glyphs.
    std::uint64_t getGlyphsInRange(Range glyphRange, std::vector<std::uint32_t>* glyphs,
                                   std::vector<std::uint64_t>* characterIndexes, std::vector<std::uint8_t>* bidiLevels);
    // The font a glyph was shaped in: its character's font, or the fallback Qt took for
    // a character that font lacks (the storage keeps the font it was given). Invalid
    // for separators and glyphs that are not laid out.
    QRawFont rawFontForGlyphAtIndex(std::uint64_t glyphIndex);
    std::uint64_t characterIndexForGlyphAtIndex(std::uint64_t glyphIndex) const;
    std::uint64_t glyphIndexForCharacterAtIndex(std::uint64_t charIndex) const;
    // The glyphs of the characters, widened to whole clusters; `actualCharRange` gets the
    // characters of those glyphs.
    Range glyphRangeForCharacterRange(Range charRange, Range* actualCharRange = nullptr);
    Range characterRangeForGlyphRange(Range glyphRange, Range* actualGlyphRange = nullptr);

    // ---- Line fragments
    virtual Range glyphRangeForTextContainer(TextContainer* container);
    // The container of a laid-out glyph (null when the glyph is not laid out) and the
    // glyphs that share it.
    TextContainer* textContainerForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange = nullptr);
    // The fragment (used) rect of the line of a glyph, the line's glyphs; zero rects for
    // a glyph that is not laid out.
    Rect lineFragmentRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange = nullptr);
    Rect lineFragmentUsedRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange = nullptr);
    // A glyph's baseline position relative to its line fragment's origin.
    Point locationForGlyphAtIndex(std::uint64_t glyphIndex);
    // The union of the used rects of the container's lines (and of the extra fragment).
    Rect usedRectForTextContainer(TextContainer* container);
    // The empty line after a final paragraph separator (or of an empty text), where an
    // insertion point goes; zero rects and null when there is none. Lays all text out.
    Rect extraLineFragmentRect();
    Rect extraLineFragmentUsedRect();
    TextContainer* extraLineFragmentTextContainer();

    // ---- Geometry of glyphs and characters in a container
    // Glyph boxes (advance by line height) of the range, united.
    Rect boundingRectForGlyphRange(Range glyphRange, TextContainer* container);
    // The smallest range holding every glyph that lies wholly or partly in the rect.
    Range glyphRangeForBoundingRect(Rect bounds, TextContainer* container);
    // The glyph under the point, or the nearest one; `fraction` (0 to 1) says how far
    // across it the point lies in the direction of writing. The text length for an
    // empty container.
    std::uint64_t glyphIndexForPoint(Point point, TextContainer* container, double* fraction = nullptr);
    std::uint64_t characterIndexForPoint(Point point, TextContainer* container,
                                         double* fractionOfDistanceBetweenInsertionPoints = nullptr);
    // Where an insertion point at the point goes: the nearest character boundary.
    std::uint64_t characterIndexForInsertionAtPoint(Point point, TextContainer* container);
    // The rects that cover the characters, one per line and direction run; for an empty
    // range, the insertion point's rect (zero width, line height).
    std::vector<Rect> rectArrayForCharacterRange(Range charRange, TextContainer* container);

    // ---- Temporary attributes (drawn, not stored in the text; dropped with edits of
    // their characters). Only the background colour is drawn.
    void setTemporaryAttributes(const ValueMap& attributes, Range charRange);
    void addTemporaryAttributes(const ValueMap& attributes, Range charRange);
    void addTemporaryAttribute(const QString& name, const Value& value, Range charRange);
    void removeTemporaryAttribute(const QString& name, Range charRange);
    ValueMap temporaryAttributesAtCharacterIndex(std::uint64_t charIndex, Range* effectiveCharRange = nullptr) const;

    // ---- Drawing into the current graphics context (GraphicsContext::current()),
    // container coordinates placed at `origin`. Nothing without a current context.
    // Background colours (text and temporary attributes) as rects behind the glyphs.
    virtual void drawBackgroundForGlyphRange(Range glyphRange, Point origin);
    // Glyphs in their fonts and foreground colours (black by default), with underline
    // and strikethrough.
    virtual void drawGlyphsForGlyphRange(Range glyphRange, Point origin);

    // What the two draw calls above fill, in order (backgrounds, then glyphs and their
    // decorations), as paths in their colours: glyph outlines that can be kept and drawn
    // again without laying out or shaping the text. Needs no current context. A fill of
    // glyphs keeps their run too, for targets that keep text as text
    // (GraphicsContext::fillGlyphRun); backgrounds and decorations have an empty run.
    struct GlyphFill {
        RGBAColor color;
        Path path;
        GlyphRun run;
    };
    std::vector<GlyphFill> glyphFillsForGlyphRange(Range glyphRange, Point origin);

private:
    struct State;
    struct Pass;

    // The drawing loops, over a painter that sets a colour, fills rects and glyph runs.
    template <class Painter>
    void paintBackgroundForGlyphRange(Range glyphRange, Point origin, Painter& painter);
    template <class Painter>
    void paintGlyphsForGlyphRange(Range glyphRange, Point origin, Painter& painter);

    void discardLayoutFrom(std::size_t paragraph);
    // The line of a glyph after laying the text out up to it; none when not laid out.
    std::size_t laidOutLineOfGlyph(std::uint64_t glyphIndex);
    // The container's line nearest to the point's height, after laying the container out.
    std::size_t lineNearPoint(Point point, TextContainer* container);
    void layoutUntil(const std::function<bool()>& done);
    void fireCompletions();
    // The current context, with the glyphs laid out; null when there is nothing to draw.
    GraphicsContext* contextForDrawing(Range glyphRange);
    std::size_t containerIndex(const TextContainer* container) const;

    TextStorage* m_textStorage = nullptr;
    std::vector<std::shared_ptr<TextContainer>> m_containers;
    std::shared_ptr<Typesetter> m_typesetter;
    std::weak_ptr<LayoutManagerDelegate> m_delegate;
    bool m_backgroundLayoutEnabled = true;
    std::unique_ptr<State> d;
};

}  // namespace platform

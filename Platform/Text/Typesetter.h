#pragma once

// The typesetter: the layout manager's hook for placing each line. The layout manager
// breaks the lines (with Qt) and, for every line, asks its typesetter for the line
// fragment rect of the proposed rect; subclasses change the proposal (or the spacing)
// before the base asks the text container.
//
// During a layout pass layoutManager() and currentTextContainer() name what is being
// laid out; outside one they are null.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Text/ParagraphStyle.h>

#include <cstdint>

namespace platform {

class LayoutManager;
class TextContainer;

class Typesetter : public Object {
public:
    Typesetter() = default;
    ~Typesetter() override = default;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    LayoutManager* layoutManager() const { return m_layoutManager; }
    TextContainer* currentTextContainer() const { return m_textContainer; }

    // `proposedRect` is the line's own height at the proposed place. The base adds the
    // paragraph spacing before and after and the line spacing to its height, asks the
    // current container for the fragment, and answers as used rect the fragment less
    // the paragraph spacing (the glyphs' baseline is placed from the used rect's top).
    // A refused line gets zero rects.
    virtual void getLineFragmentRect(Rect* lineFragmentRect, Rect* lineFragmentUsedRect, Rect* remainingRect,
                                     std::uint64_t startingGlyphIndex, Rect proposedRect, double lineSpacing,
                                     double paragraphSpacingBefore, double paragraphSpacingAfter);

    // Set by the layout manager around a pass; `direction` is the base writing
    // direction of the paragraph of the next line.
    void beginLayout(LayoutManager* layoutManager, TextContainer* textContainer);
    void setCurrentTextContainer(TextContainer* textContainer) { m_textContainer = textContainer; }
    void setCurrentWritingDirection(WritingDirection direction) { m_direction = direction; }
    void endLayout();

private:
    LayoutManager* m_layoutManager = nullptr;
    TextContainer* m_textContainer = nullptr;
    WritingDirection m_direction = NSWritingDirectionLeftToRight;
};

}  // namespace platform

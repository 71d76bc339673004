#pragma once

// The typesetter of the vertical layout manager: the line that starts at glyph 0 is
// proposed at the layout manager's vertical offset, without paragraph spacing before
// it. Every other line is placed as the platform places it.

#include <Platform/Text/Typesetter.h>

class ZVTypesetter : public platform::Typesetter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void getLineFragmentRect(platform::Rect* lineFragmentRect, platform::Rect* lineFragmentUsedRect,
                             platform::Rect* remainingRect, std::uint64_t startingGlyphIndex,
                             platform::Rect proposedRect, double lineSpacing, double paragraphSpacingBefore,
                             double paragraphSpacingAfter) override;
};

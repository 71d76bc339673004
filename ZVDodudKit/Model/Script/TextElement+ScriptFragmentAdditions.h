#pragma once

// Carrying a script fragment's emphasis over to the text element made from it: the
// words that are bold, italic or underlined in the script are bold or italic in the
// comic, in the element's own font. Colours, sizes, families and every other attribute
// of the script stay behind.

#include <Platform/Text/AttributedString.h>

class HVScriptFragment;
class ScriptFragmentText;

namespace ZVDodudModel {

// The element's text already holds the fragment's characters, index for index. Its
// string is given back (and the element fitted to it) also when the fragment has no
// text.
void applyStylesInFragment(ScriptFragmentText& element, const HVScriptFragment& fragment);

// The emphasis rules on the strings themselves: the fragment's text `from`, the
// element's text `to`. For each bold or italic run of `from`, `to`'s font at the run's
// start becomes that font's bold (italic) face over the run; where the family has no
// such face, the face without the other trait is tried (so a bold word set in italic
// may become bold upright); where neither exists the font stays as it is. A single
// underline becomes bold. Runs beyond `to`'s end are left out.
void applyFragmentEmphasis(const platform::AttributedString& from, platform::AttributedString& to);

}  // namespace ZVDodudModel

#pragma once

// The one table of the style vocabulary: every fragment with its keys in order, each
// key's value type, whether the fragment lists it, and its default value; and the
// fragments each element class requires. The stylesheet builds default styles and
// completes older ones from it; tests check it row by row.

#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace ZVDodudModel {

enum class StyleValueType {
    Boolean,            // a platform boolean number
    Integer,            // a 32-bit integer number
    Float,              // a single-precision number
    Colour,             // platform::Color
    Gradient,           // ZVGradient
    Font,               // platform::Font
    String,
    PictureReference,   // ImageHandle
};

struct StyleDefault {
    QString fragment;
    QString key;
    StyleValueType type;
    // Among the fragment's keys (keysInFragment); an unlisted key still gets its default.
    bool listed;
    // The default, made anew for every style (gradients are objects of their own); nil
    // for a key without default.
    platform::Value (*makeDefault)();
};

// Every row, fragment by fragment in the vocabulary's order, keys in table order.
const std::vector<StyleDefault>& styleDefaults();
// The fragments in the vocabulary's order.
const QStringList& styleFragmentNames();
// The rows of one fragment, in table order; empty for a name that is no fragment.
std::vector<const StyleDefault*> styleDefaultsOfFragment(const QString& fragment);

// The default font: the family asked of the font manager with no traits, weight 5 and
// 10 points; a family that is not installed gives the WARN line "unable to specify font:
// '<family>' - defaulting to system font" and the user font of 9 points.
platform::Value defaultStyleFont(const QString& family);
inline const QString DefaultStyleFontFamily = QStringLiteral("Lint McCree Intl BB");

// The fragments the element class of that name requires, for the classes the style
// vocabulary knows (Element, Page, Panel, ArtPanel, Image, Shape, Stamp, Caption,
// Balloon, Bubble, Lettering); an empty list for any other name. Each class's own
// requiredStyleFragments answers from here.
QStringList requiredStyleFragmentsOfClass(const QString& className);

}  // namespace ZVDodudModel

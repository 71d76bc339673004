/*
 * Holds the defaults of the style vocabulary as one static table of rows and answers lookups on
 * it. A row carries a pointer to a small maker function instead of a finished value, so the
 * default comes into being when the caller calls makeDefault. The fragment names and the rows of
 * one fragment are both derived from that table, so a new row shows up in them without further
 * edits. The fragments required by an element class are a separate hand-written map, which has to
 * be kept in step by hand.
 */
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>

#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/FontManager.h>

#include <QHash>

namespace ZVDodudModel {

namespace {

using platform::Color;
using platform::Value;

// The makers take no arguments and return a Value, because a row stores a plain function pointer;
// a maker that needs a parameter has to take it as a template argument.
Value yes() { return Value(true); }
Value no() { return Value(false); }
// An empty Value, used by the two picture reference rows: those keys are in the vocabulary but
// start without a picture.
Value none() { return Value(); }
// Each number instantiates its own function, so integer<10> can stand in a row as a pointer. In
// real, both parts are converted to float before dividing: real<3, 4> gives 0.75, where an integer
// division would give 0. The denominator is 1 when left out, so real<-4> is -4.0.
template <std::int32_t N>
Value integer() { return Value(std::int32_t(N)); }
// A float default as a fraction (clang does not take floats as template arguments yet).
template <int Numerator, int Denominator = 1>
Value real() { return Value(float(Numerator) / float(Denominator)); }

Value black() { return Color::blackColor().toValue(); }
Value red() { return Color::redColor().toValue(); }
Value blue() { return Color::blueColor().toValue(); }

// White at 0 to black at 1.
Value whiteToBlack()
{
    return Value(ZVGradient::gradientWithColorsAndLocations({{Color::whiteColor(), 0.0}, {Color::blackColor(), 1.0}}));
}
// The halftone colour row has the Gradient type, so its red must be wrapped in a gradient; the
// plain colour from red() would not match the row's type.
Value singleRed() { return Value(ZVGradient::gradientWithSingleColor(Color::redColor())); }
// The font is looked up at each call, not when the table is built, so building the table needs no
// font manager, and a missing family logs its warning again for each default font made.
Value defaultFont() { return defaultStyleFont(DefaultStyleFontFamily); }
Value noFilter() { return Value(QStringLiteral("None")); }

using T = StyleValueType;

// The rows are built at the first call and never change afterwards, which is what allows pointers
// to them to be handed out.
const std::vector<StyleDefault>& table()
{
    // Columns: fragment, key, value type, listed, maker. The compiler doesn't check that the maker
    // fits the type: integer<1> in a Float row would compile and yield an integer number. The
    // balloon tail width is an Integer row, unlike the stroke width, which is a Float. The one
    // unlisted row is the font's enabled key. Row order matters, since the fragment and key orders
    // are taken from it.
    static const std::vector<StyleDefault> rows = {
        {FragmentComposite, StyleCompositeOpacity, T::Float, true, real<1>},
        {FragmentComposite, StyleCompositeMode, T::Integer, true, integer<0>},

        {FragmentFill, StyleFillEnabled, T::Boolean, true, yes},
        {FragmentFill, StyleFillType, T::Integer, true, integer<1>},
        {FragmentFill, StyleFillGradient, T::Gradient, true, whiteToBlack},
        {FragmentFill, StyleFillImageID, T::PictureReference, true, none},
        {FragmentFill, StyleFillImageMode, T::Integer, true, integer<0>},
        {FragmentFill, StyleFillImageTintOpacity, T::Float, true, real<1, 2>},
        {FragmentFill, StyleFillOpacity, T::Float, true, real<1>},
        {FragmentFill, StyleFillHalftoneDotSize, T::Float, true, real<10>},
        {FragmentFill, StyleFillHalftoneColor, T::Gradient, true, singleRed},
        {FragmentFill, StyleFillHalftoneGradient, T::Gradient, true, whiteToBlack},

        {FragmentTexture, StyleTextureEnabled, T::Boolean, true, no},
        {FragmentTexture, StyleTextureImageID, T::PictureReference, true, none},
        {FragmentTexture, StyleTextureBlendMode, T::Integer, true, integer<1>},

        {FragmentFont, StyleFontEnabled, T::Boolean, false, yes},
        {FragmentFont, StyleFontFont, T::Font, true, defaultFont},
        {FragmentFont, StyleFontColor, T::Colour, true, black},
        {FragmentFont, StyleFontUnderlined, T::Boolean, true, no},

        {FragmentText, StyleTextVerticalJustification, T::Integer, true, integer<1>},
        {FragmentText, StyleTextHorizontalJustification, T::Integer, true, integer<1>},
        {FragmentText, StyleTextMargin, T::Float, true, real<2>},

        {FragmentShadow, StyleShadowEnabled, T::Boolean, true, no},
        {FragmentShadow, StyleShadowColor, T::Colour, true, black},
        {FragmentShadow, StyleShadowOpacity, T::Float, true, real<3, 4>},
        {FragmentShadow, StyleShadowBlurRadius, T::Float, true, real<10>},
        {FragmentShadow, StyleShadowXOffset, T::Float, true, real<4>},
        {FragmentShadow, StyleShadowYOffset, T::Float, true, real<-4>},

        {FragmentStroke, StyleStrokeEnabled, T::Boolean, true, yes},
        {FragmentStroke, StyleStrokeType, T::Integer, true, integer<1>},
        {FragmentStroke, StyleStrokeColor, T::Colour, true, black},
        {FragmentStroke, StyleStrokeWidth, T::Float, true, real<3, 2>},
        {FragmentStroke, StyleStrokeJoinStyle, T::Integer, true, integer<0>},
        {FragmentStroke, StyleStrokeCapStyle, T::Integer, true, integer<0>},
        {FragmentStroke, StyleStrokeOutlineCount, T::Integer, true, integer<1>},
        {FragmentStroke, StyleStrokeOutlineAltColor, T::Colour, true, red},
        {FragmentStroke, StyleStrokeOutlineCompact, T::Boolean, true, no},
        {FragmentStroke, StyleStrokeLeftEndPoint, T::Integer, true, integer<0>},
        {FragmentStroke, StyleStrokeRightEndPoint, T::Integer, true, integer<0>},

        {FragmentBalloon, StyleBalloonTailType, T::Integer, true, integer<0>},
        {FragmentBalloon, StyleBalloonTailWidth, T::Integer, true, integer<10>},

        {FragmentImage, StyleImageEnabled, T::Boolean, true, no},
        {FragmentImage, StyleImageFilterID, T::String, true, noFilter},
        {FragmentImage, StyleImageFilterParameter, T::Float, true, real<1, 2>},
        {FragmentImage, StyleImageInvert, T::Boolean, true, no},
        {FragmentImage, StyleImageColorize, T::Boolean, true, no},
        {FragmentImage, StyleImageColor, T::Colour, true, blue},

        {FragmentLettering, StyleLetteringJoined, T::Boolean, true, yes},
        {FragmentLettering, StyleLetteringSpacing, T::Float, true, real<0>},
        {FragmentLettering, StyleLetteringBaseline, T::Float, true, real<0>},

        {FragmentShape, StyleShapeType, T::Integer, true, integer<0>},
        {FragmentShape, StyleShapeFactor, T::Float, true, real<10>},

        {Fragment3D, Style3DEnabled, T::Boolean, true, no},
        {Fragment3D, Style3DColor, T::Colour, true, red},
        {Fragment3D, Style3DEdgesColor, T::Colour, true, black},
        {Fragment3D, Style3DShouldShade, T::Boolean, true, yes},
        {Fragment3D, Style3DShowEdges, T::Boolean, true, no},
        {Fragment3D, Style3DXOffset, T::Float, true, real<-30>},
        {Fragment3D, Style3DYOffset, T::Float, true, real<-30>},
        {Fragment3D, Style3DLightAngle, T::Float, true, real<0>},
        {Fragment3D, Style3DDepth, T::Float, true, real<1, 4>},
        {Fragment3D, Style3DPerspective, T::Float, true, real<1, 4>},
    };
    return rows;
}

}  // namespace

const std::vector<StyleDefault>& styleDefaults()
{
    return table();
}

const QStringList& styleFragmentNames()
{
    // Collected once, in order of first appearance: the two composite rows at the top add a single
    // name, then the fill rows add the second. The check for a name already in the list also keeps
    // it unique if a fragment's rows are not adjacent.
    static const QStringList names = [] {
        QStringList list;
        for (const StyleDefault& row : table())
            if (!list.contains(row.fragment))
                list << row.fragment;
        return list;
    }();
    return names;
}

std::vector<const StyleDefault*> styleDefaultsOfFragment(const QString& fragment)
{
    // The pointers lead into the static table, so they stay valid after the call and must not be
    // deleted by the caller. The vector itself is built anew by a scan of all rows.
    std::vector<const StyleDefault*> rows;
    for (const StyleDefault& row : table())
        if (row.fragment == fragment)
            rows.push_back(&row);
    return rows;
}

platform::Value defaultStyleFont(const QString& family)
{
    const platform::Font font =
        platform::FontManager::sharedFontManager().fontWithFamily(family, 0, platform::NormalFontWeight, 10);
    // A null font is how a failed lookup shows here; without this test the null font would be
    // returned as the default.
    if (!font.isNull())
        return font.toValue();
    ZV_WARN(QStringLiteral("unable to specify font: '%1' - defaulting to system font").arg(family));
    return zvUserFontOfSize(9).toValue();
}

QStringList requiredStyleFragmentsOfClass(const QString& className)
{
    // Keyed by the exact, case-sensitive class name. The hash has no useful order of its own, but
    // each list keeps the order written here, and the orders differ: Panel has fill before stroke,
    // Balloon has stroke and shadow before fill.
    static const QHash<QString, QStringList> required = {
        {QStringLiteral("Element"), {}},
        {QStringLiteral("Page"), {FragmentFill, FragmentTexture}},
        {QStringLiteral("Panel"), {FragmentComposite, FragmentFill, FragmentTexture, FragmentShape, FragmentStroke, FragmentShadow}},
        {QStringLiteral("ArtPanel"), {FragmentComposite, FragmentShape, FragmentStroke, FragmentShadow}},
        {QStringLiteral("Image"), {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow, FragmentImage}},
        {QStringLiteral("Shape"), {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow}},
        {QStringLiteral("Stamp"), {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow}},
        {QStringLiteral("Caption"),
         {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow, FragmentFont, FragmentText, FragmentShape}},
        {QStringLiteral("Balloon"),
         {FragmentComposite, FragmentStroke, FragmentShadow, FragmentFill, FragmentTexture, FragmentFont, FragmentText, FragmentImage,
          FragmentBalloon}},
        {QStringLiteral("Bubble"), {FragmentFont, FragmentText, FragmentImage}},
        {QStringLiteral("Lettering"),
         {FragmentComposite, FragmentStroke, FragmentShadow, FragmentFill, FragmentTexture, FragmentFont, FragmentLettering, Fragment3D}},
    };
    // An unknown name gives an empty list and adds nothing to the map. Element gives an empty list
    // too, so a caller can't tell a misspelt class name from a class that requires nothing.
    return required.value(className);
}

}  // namespace ZVDodudModel

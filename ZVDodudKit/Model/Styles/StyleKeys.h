#pragma once

// The style vocabulary's names. A style key is a fragment name, the separator and a
// property name ("fill_opacity", "3D_depth"); the fragment of a key is the text before
// its first separator. Which keys each fragment lists, their types and defaults are the
// stylesheet's table (StyleDefaults.h).

#include <QString>
#include <QStringView>

inline const QString StyleFragmentSeparator = QStringLiteral("_");
// The name of the default style of every style type.
inline const QString StyleNameDefault = QStringLiteral("default");

namespace ZVDodudModel {

// The suffix of the virtual key that tells whether a style has a fragment ("fill_valid").
inline const QString FragmentValidSuffix = QStringLiteral("_valid");

// The fragments.
inline const QString FragmentComposite = QStringLiteral("composite");
inline const QString FragmentFill = QStringLiteral("fill");
inline const QString FragmentTexture = QStringLiteral("texture");
inline const QString FragmentFont = QStringLiteral("font");
inline const QString FragmentText = QStringLiteral("text");
inline const QString FragmentShadow = QStringLiteral("shadow");
inline const QString FragmentStroke = QStringLiteral("stroke");
inline const QString FragmentBalloon = QStringLiteral("balloon");
inline const QString FragmentImage = QStringLiteral("image");
inline const QString FragmentLettering = QStringLiteral("lettering");
inline const QString FragmentShape = QStringLiteral("shape");
inline const QString Fragment3D = QStringLiteral("3D");

// The text before the first separator; the whole key when it has none.
inline QString fragmentOfKey(QStringView key)
{
    const qsizetype at = key.indexOf(StyleFragmentSeparator);
    return (at < 0 ? key : key.left(at)).toString();
}

}  // namespace ZVDodudModel

// Keys.
inline const QString StyleCompositeOpacity = QStringLiteral("composite_opacity");
inline const QString StyleCompositeMode = QStringLiteral("composite_mode");

inline const QString StyleFillEnabled = QStringLiteral("fill_enabled");
inline const QString StyleFillType = QStringLiteral("fill_type");
inline const QString StyleFillGradient = QStringLiteral("fill_gradient");
inline const QString StyleFillImageID = QStringLiteral("fill_imageID");
inline const QString StyleFillImageMode = QStringLiteral("fill_imageMode");
inline const QString StyleFillImageTintOpacity = QStringLiteral("fill_imageTintOpacity");
inline const QString StyleFillOpacity = QStringLiteral("fill_opacity");
inline const QString StyleFillHalftoneDotSize = QStringLiteral("fill_halftoneDotSize");
inline const QString StyleFillHalftoneColor = QStringLiteral("fill_halftoneColor");
inline const QString StyleFillHalftoneGradient = QStringLiteral("fill_halftoneGradient");

inline const QString StyleTextureEnabled = QStringLiteral("texture_enabled");
inline const QString StyleTextureImageID = QStringLiteral("texture_imageID");
inline const QString StyleTextureBlendMode = QStringLiteral("texture_blendMode");

inline const QString StyleFontEnabled = QStringLiteral("font_enabled");
inline const QString StyleFontFont = QStringLiteral("font_font");
inline const QString StyleFontColor = QStringLiteral("font_color");
inline const QString StyleFontUnderlined = QStringLiteral("font_underlined");

inline const QString StyleTextVerticalJustification = QStringLiteral("text_verticalJustification");
inline const QString StyleTextHorizontalJustification = QStringLiteral("text_horizontalJustification");
inline const QString StyleTextMargin = QStringLiteral("text_margin");

inline const QString StyleShadowEnabled = QStringLiteral("shadow_enabled");
inline const QString StyleShadowColor = QStringLiteral("shadow_color");
inline const QString StyleShadowOpacity = QStringLiteral("shadow_opacity");
inline const QString StyleShadowBlurRadius = QStringLiteral("shadow_blurRadius");
inline const QString StyleShadowXOffset = QStringLiteral("shadow_xOffset");
inline const QString StyleShadowYOffset = QStringLiteral("shadow_yOffset");

inline const QString StyleStrokeEnabled = QStringLiteral("stroke_enabled");
inline const QString StyleStrokeType = QStringLiteral("stroke_type");
inline const QString StyleStrokeColor = QStringLiteral("stroke_color");
inline const QString StyleStrokeWidth = QStringLiteral("stroke_width");
inline const QString StyleStrokeJoinStyle = QStringLiteral("stroke_joinStyle");
inline const QString StyleStrokeCapStyle = QStringLiteral("stroke_capStyle");
inline const QString StyleStrokeOutlineCount = QStringLiteral("stroke_outlineCount");
inline const QString StyleStrokeOutlineAltColor = QStringLiteral("stroke_outlineAltColor");
inline const QString StyleStrokeOutlineCompact = QStringLiteral("stroke_outlineCompact");
inline const QString StyleStrokeLeftEndPoint = QStringLiteral("stroke_leftEndpointType");
inline const QString StyleStrokeRightEndPoint = QStringLiteral("stroke_rightEndpointType");

inline const QString StyleBalloonTailType = QStringLiteral("balloon_tailType");
inline const QString StyleBalloonTailWidth = QStringLiteral("balloon_tailWidth");

inline const QString StyleImageEnabled = QStringLiteral("image_enabled");
inline const QString StyleImageFilterID = QStringLiteral("image_filterID");
inline const QString StyleImageFilterParameter = QStringLiteral("image_filterParameter");
inline const QString StyleImageInvert = QStringLiteral("image_invert");
inline const QString StyleImageColorize = QStringLiteral("image_colorize");
inline const QString StyleImageColor = QStringLiteral("image_color");

inline const QString StyleLetteringJoined = QStringLiteral("lettering_joined");
inline const QString StyleLetteringSpacing = QStringLiteral("lettering_spacing");
inline const QString StyleLetteringBaseline = QStringLiteral("lettering_baseline");

inline const QString StyleShapeType = QStringLiteral("shape_type");
inline const QString StyleShapeFactor = QStringLiteral("shape_factor");

inline const QString Style3DEnabled = QStringLiteral("3D_enabled");
inline const QString Style3DColor = QStringLiteral("3D_color");
inline const QString Style3DEdgesColor = QStringLiteral("3D_edgesColor");
inline const QString Style3DShouldShade = QStringLiteral("3D_shouldShade");
inline const QString Style3DShowEdges = QStringLiteral("3D_showEdges");
inline const QString Style3DXOffset = QStringLiteral("3D_xOffset");
inline const QString Style3DYOffset = QStringLiteral("3D_yOffset");
inline const QString Style3DLightAngle = QStringLiteral("3D_lightAngle");
inline const QString Style3DDepth = QStringLiteral("3D_depth");
inline const QString Style3DPerspective = QStringLiteral("3D_perspective");

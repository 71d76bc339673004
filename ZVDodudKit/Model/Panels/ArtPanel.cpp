/*
 * Supplies the class-level data of the panel without a fill: its class info on top of Panel's, its
 * style fragments, looked up by class name, and its default style values.
 */
#include <ZVDodudKit/Model/Panels/ArtPanel.h>

#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>

#include <Platform/Graphics/Color.h>

using platform::Value;

const platform::ClassInfo& ArtPanel::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ArtPanel, Panel>("ArtPanel").build();
    return info;
}

QStringList ArtPanel::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("ArtPanel"));
}

void ArtPanel::adjustDefaultValuesInStyle(StyleDef& style)
{
    // The same values as in Panel::adjustDefaultValuesInStyle, which is not called because it also
    // writes the fill keys. A new default there does not arrive here by itself.
    style.changeValue(platform::Color::colorWithCalibratedWhite(0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(1.0f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
    style.changeValue(Value(std::int32_t(0)), StyleShapeType);
    style.changeValue(Value(10.0f), StyleShapeFactor);
}

/*
 * Paints the inspector tabs one segment at a time. drawWithFrame gives each segment's rectangle to
 * drawSegment, which takes its fill from drawsSegmentSelected and then lays down border, fill and
 * icon in that order, each over the last. The three gradients are shared by every cell, so a
 * change to one shows in all panels.
 */
#include <ZVAppKit/Inspectors/ZVInspectorPanelButtonCell.h>

#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/UI/Images/Image.h>

namespace {

std::shared_ptr<ZVGradient> makeGradient(std::initializer_list<std::pair<std::uint32_t, double>> stops)
{
    std::vector<std::pair<platform::Color, double>> colors;
    for (const auto& [hex, location] : stops)
        colors.emplace_back(ZVAdditions::colorWithCalibratedHexRGB(hex, 1.0f), location);
    auto gradient = ZVGradient::gradientWithColorsAndLocations(colors);
    gradient->setType(0);
    gradient->setAngle(90);
    return gradient;
}

}  // namespace

const std::shared_ptr<ZVGradient>& ZVInspectorPanelButtonCell::selectedGradient()
{
    // The stops at 0.49 and 0.51 squeeze the main colour step into 2% of the height, which gives
    // the glossy edge across the middle.
    static const std::shared_ptr<ZVGradient> gradient =
        makeGradient({{0xC3D5E9, 0.0}, {0x9BC2E7, double(0.49f)}, {0x5C9EDC, double(0.51f)}, {0xA9E5F4, 1.0}});
    return gradient;
}

const std::shared_ptr<ZVGradient>& ZVInspectorPanelButtonCell::deselectedGradient()
{
    static const std::shared_ptr<ZVGradient> gradient =
        makeGradient({{0xF3F3F3, 0.0}, {0xE7E7E7, double(0.49f)}, {0xCECECE, double(0.51f)}, {0xF1F1F1, 1.0}});
    return gradient;
}

const std::shared_ptr<ZVGradient>& ZVInspectorPanelButtonCell::borderGradient()
{
    static const std::shared_ptr<ZVGradient> gradient = makeGradient({{0xA5A5A5, 0.0}, {0xBDBDBD, 0.5}, {0x898989, 1.0}});
    return gradient;
}

void ZVInspectorPanelButtonCell::drawWithFrame(const platform::Rect& frame, QWidget* view)
{
    for (int i = 0; i < segmentCount(); ++i)
        drawSegment(i, rectForSegment(i, frame), view);
}

bool ZVInspectorPanelButtonCell::drawsSegmentSelected(int segment, QWidget* view) const
{
    if (segment == selectedSegment())
        return true;
    // In a view of another kind the cast gives null, and then only the selected segment counts.
    const auto* control = dynamic_cast<const ZVInspectorPanelSegmentedControl*>(view);
    // The control keeps its last pointer position after the button is released, so without the
    // highlight test a tab would stay lit.
    return isHighlighted() && control && control->mouseOverSegment() == segment;
}

void ZVInspectorPanelButtonCell::drawSegment(int segment, const platform::Rect& frame, QWidget* view)
{
    const std::shared_ptr<ZVGradient>& fill = drawsSegmentSelected(segment, view) ? selectedGradient() : deselectedGradient();
    // Negative insets enlarge: a 20-point-high frame becomes 24 for the border and 23 for the
    // fill, leaving half a point of border on each side. The border must come first, since the
    // fill covers its middle.
    borderGradient()->fillRect(frame.insetBy(-2, -2), 90);
    fill->fillRect(frame.insetBy(-1.5, -1.5), 90);
    // The icon upright in the flipped control, 17 points square, on whole points.
    if (const std::shared_ptr<platform::Image> icon = imageForSegment(segment)) {
        const platform::Rect iconRect = ZVRoundRect(ZVCenterInRect(frame, platform::Rect(0, 0, 17, 17)));
        icon->drawInRect(iconRect, platform::Rect(), platform::BlendMode::SourceAtop, 1.0, true);
    }
}

/*
 * Lays out and paints a button from its type, state, image and title. drawWithFrame paints the
 * bezel and then the interior, which asks the rect methods where image and title belong and hands
 * those frames to drawImage and drawTitle. The button type selects the attribute bits and decides
 * whether a state box takes the image's place. Enabled, highlighted and on/off state come from the
 * base cell and are read afresh at each drawing.
 */
#include <Platform/UI/Controls/ButtonCell.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>

#include <algorithm>

namespace platform {

namespace {

constexpr double kStateBoxSize = 18;

BezierPath roundedRect(const Rect& r, double radius)
{
    return BezierPath::bezierPathWithRoundedRect(r, radius, radius);
}

// Centres a size in a frame, shrinking it in proportion when needed but not enlarging it. A 40 by
// 20 size in a 20 by 20 frame gets scale 0.5 and becomes 20 by 10, placed 5 down. The early return
// for empty sizes also keeps the divisions below from dividing by zero.
Rect fitted(Size size, const Rect& frame)
{
    if (size.width <= 0 || size.height <= 0)
        return Rect();
    const double scale = std::min({1.0, frame.width() / size.width, frame.height() / size.height});
    const double w = size.width * scale, h = size.height * scale;
    return Rect(frame.minX() + (frame.width() - w) / 2, frame.minY() + (frame.height() - h) / 2, w, h);
}

}  // namespace

ButtonCell::ButtonCell()
{
    // Goes through the setter because the member default alone would leave the attribute bits
    // empty.
    setButtonType(ButtonType::MomentaryPushIn);
}

void ButtonCell::setButtonType(ButtonType type)
{
    m_buttonType = type;
    // Clears everything, including bits set through setCellAttribute, so individual attributes
    // have to be set after the type. The same order holds for setBordered with Switch and Radio,
    // which clear the border.
    m_attributes.reset();
    switch (type) {
    case ButtonType::MomentaryPushIn: m_attributes.set(PushInCell); break;
    case ButtonType::PushOnPushOff:
        m_attributes.set(PushInCell);
        m_attributes.set(ChangeGrayCell);
        break;
    case ButtonType::Toggle:
        m_attributes.set(PushInCell);
        m_attributes.set(CellChangesContents);
        break;
    case ButtonType::Switch:
    case ButtonType::Radio:
        m_attributes.set(CellChangesContents);
        m_bordered = false;
        break;
    case ButtonType::OnOff: m_attributes.set(ChangeGrayCell); break;
    case ButtonType::MomentaryLight:
    case ButtonType::MomentaryChange: break;
    }
    setNeedsDisplay();
}

bool ButtonCell::cellAttribute(int attribute) const
{
    // The range check comes first because bitset::test throws for a position outside the set; an
    // unknown number simply answers false.
    return attribute >= 0 && attribute < int(m_attributes.size()) && m_attributes.test(std::size_t(attribute));
}

void ButtonCell::setCellAttribute(int attribute, bool value)
{
    if (attribute >= 0 && attribute < int(m_attributes.size()))
        m_attributes.set(std::size_t(attribute), value);
}

bool ButtonCell::showsState() const
{
    switch (m_buttonType) {
    case ButtonType::MomentaryLight:
    case ButtonType::MomentaryChange:
    case ButtonType::MomentaryPushIn: return false;
    default: return true;
    }
}

void ButtonCell::setBezelStyle(int style)
{
    m_bezelStyle = style;
    setNeedsDisplay();
}

void ButtonCell::setBordered(bool bordered)
{
    m_bordered = bordered;
    setNeedsDisplay();
}

bool ButtonCell::hasStateImage() const
{
    return m_buttonType == ButtonType::Switch || m_buttonType == ButtonType::Radio;
}

Rect ButtonCell::titleRectForBounds(const Rect& bounds) const
{
    // Leaves room for the box and a gap of 4: bounds 100 wide starting at 0 give a title from 22,
    // 78 wide. The maximum keeps narrow bounds from producing a negative width.
    if (hasStateImage())
        return Rect(bounds.minX() + kStateBoxSize + 4, bounds.minY(), std::max(0.0, bounds.width() - kStateBoxSize - 4),
                    bounds.height());
    if (image() && !title().isEmpty()) {
        // The image slot is as wide as the shorter side. Bounds of 100 by 20 put the title at 22
        // with width 74, ending 4 short of the right edge. imageRectForBounds uses the same side,
        // so change both together.
        const double side = std::min(bounds.height(), bounds.width());
        return Rect(bounds.minX() + side + 2, bounds.minY(), std::max(0.0, bounds.width() - side - 6), bounds.height());
    }
    return Rect(bounds.minX() + 4, bounds.minY(), std::max(0.0, bounds.width() - 8), bounds.height());
}

Rect ButtonCell::imageRectForBounds(const Rect& bounds) const
{
    // The box keeps its fixed size and is centred in height: bounds 22 high place it 2 down.
    if (hasStateImage())
        return Rect(bounds.minX(), bounds.minY() + (bounds.height() - kStateBoxSize) / 2, kStateBoxSize, kStateBoxSize);
    if (!image())
        return Rect();
    // With no title the image may use the whole bounds less a margin of 2.
    if (title().isEmpty())
        return fitted(image()->size(), bounds.insetBy(2, 2));
    const double side = std::min(bounds.height(), bounds.width());
    // The slot starts 2 in and is one side wide, so it ends exactly where titleRectForBounds
    // starts the title.
    return fitted(image()->size(), Rect(bounds.minX() + 2, bounds.minY(), side, bounds.height()));
}

void ButtonCell::drawWithFrame(const Rect& frame, QWidget* view)
{
    // The bezel is filled, so it has to come before the image and title that lie on it.
    if (m_bordered)
        drawBezelWithFrame(frame, view);
    drawInteriorWithFrame(frame, view);
}

void ButtonCell::drawInteriorWithFrame(const Rect& frame, QWidget* view)
{
    // Check boxes and radio buttons come through here with a null image, which drawImage takes as
    // the request to draw the box.
    if (image() || hasStateImage())
        drawImage(image(), imageRectForBounds(frame), view);
    if (!title().isEmpty())
        drawTitle(attributedTitle(), titleRectForBounds(frame), view);
}

void ButtonCell::drawBezelWithFrame(const Rect& frame, QWidget*)
{
    // Half a unit inwards, so that an outline one unit wide covers whole pixels and stays inside
    // the frame.
    const Rect r = frame.insetBy(0.5, 0.5);
    if (r.isEmpty())
        return;
    // The radius is at most half the height: a bezel 6 high gets 3 instead of 4.
    const BezierPath shape = roundedRect(r, std::min(4.0, r.height() / 2));
    double white = 0.97;
    // Being pressed takes precedence over being on. The shade for On needs ChangeGrayCell, so a
    // Toggle, which lacks it by default, keeps the plain shade.
    if (isHighlighted())
        white = 0.80;
    else if (state() == ControlState::On && cellAttribute(ChangeGrayCell))
        white = 0.86;
    setColor(Color::colorWithCalibratedWhite(white, isEnabled() ? 1.0 : 0.6));
    shape.fill();
    setColor(Color::colorWithCalibratedWhite(0.55, isEnabled() ? 1.0 : 0.5));
    shape.stroke();
}

void ButtonCell::drawImage(const std::shared_ptr<Image>& image, const Rect& frame, QWidget*)
{
    if (image) {
        // Fitting again leaves a frame from imageRectForBounds as it is, but keeps the proportions
        // when a caller passes another frame.
        image->drawInRect(fitted(image->size(), frame), Rect(), BlendMode::Normal, isEnabled() ? 1.0 : 0.5, true);
        return;
    }
    // From here on only the box is drawn. An image set on a check box or radio button has returned
    // above, so it replaces both box and mark.
    if (!hasStateImage())
        return;
    // The standard box of 18 becomes 12 across.
    const Rect box = frame.insetBy(3, 3);
    if (box.isEmpty())
        return;
    const BezierPath shape = m_buttonType == ButtonType::Radio ? BezierPath::bezierPathWithOvalInRect(box)
                                                               : roundedRect(box, 2);
    setColor(Color::colorWithCalibratedWhite(isHighlighted() ? 0.85 : 1.0));
    shape.fill();
    setColor(Color::colorWithCalibratedWhite(0.45, isEnabled() ? 1.0 : 0.5));
    shape.stroke();
    if (state() == ControlState::Off)
        return;
    setColor(Color::colorWithCalibratedWhite(0.1, isEnabled() ? 1.0 : 0.5));
    // Tested before Mixed, so a radio button shows the dot for any state but Off. Insetting by 0.3
    // on each side leaves 0.4 of the width: 4.8 in a box of 12.
    if (m_buttonType == ButtonType::Radio) {
        BezierPath::bezierPathWithOvalInRect(box.insetBy(box.width() * 0.3, box.height() * 0.3)).fill();
    } else if (state() == ControlState::Mixed) {
        BezierPath::strokeLineFromPoint(Point(box.minX() + 3, box.midY()), Point(box.maxX() - 3, box.midY()));
    } else {
        // In a box of 12 the tick runs through (2.5, 6), (5.04, 9) and (9.5, 2.5). As y grows
        // downwards, the middle point is the lowest.
        BezierPath check;
        check.setLineWidth(2);
        check.moveToPoint(Point(box.minX() + 2.5, box.midY()));
        check.lineToPoint(Point(box.minX() + box.width() * 0.42, box.maxY() - 3));
        check.lineToPoint(Point(box.maxX() - 2.5, box.minY() + 2.5));
        check.stroke();
    }
}

Rect ButtonCell::drawTitle(const AttributedString& title, const Rect& frame, QWidget*)
{
    // A copy, because the default colour may be added and the caller's title must stay unchanged.
    AttributedString text(title);
    // The first character decides for the whole title: if it has no colour, the default is applied
    // to the full range. The length test comes first because an empty title has no character at 0.
    if (text.length() > 0 && text.attribute(NSForegroundColorAttributeName, 0).isNilOrNull())
        text.addAttribute(NSForegroundColorAttributeName,
                          Color::colorWithCalibratedWhite(isEnabled() ? 0.0 : 0.5).toValue(), Range(0, text.length()));
    const Size size = drawingSize(text);
    const bool centred = m_bordered && !hasStateImage();
    // A title 60 wide in a frame of 100 starts 20 in. A wider title gives a negative offset and is
    // then clipped on both sides.
    const double x = centred ? frame.minX() + (frame.width() - size.width) / 2 : frame.minX();
    // Flipped control views: y grows downwards.
    const Rect drawn(x, frame.minY() + (frame.height() - size.height) / 2, size.width, size.height);
    GraphicsContext* context = GraphicsContext::current();
    // Without a current context nothing is painted, yet the rectangle is still answered. Saving
    // and restoring keeps the clip from affecting later drawing. The clip does not shorten the
    // answered rectangle.
    if (context) {
        context->saveGState();
        context->clipToRect(frame);
        drawAtPoint(text, drawn.origin);
        context->restoreGState();
    }
    return drawn;
}

}  // namespace platform

/*
 * Passes colours between one Qt colour dialog and the active well. Picks travel from the dialog's
 * signals through userPickedColor to the well; a well's own colour travels back through setColor,
 * with m_showing raised so that the dialog's change signal is not taken for a pick. The dialog
 * pointer becomes null if the dialog is destroyed, and the panel's operations then do nothing or
 * return a default.
 */
#include <Platform/UI/Windows/ColorPanel.h>

#include <Platform/UI/Controls/ColorWell.h>

#include <QColorDialog>

namespace platform {

namespace {

ColorPanel* g_shared = nullptr;

}  // namespace

ColorPanel& ColorPanel::sharedColorPanel()
{
    if (!g_shared)
        g_shared = new ColorPanel();   // kept for the life of the process
    return *g_shared;
}

// Lets a caller ask without making the panel, which sharedColorPanel would do.
bool ColorPanel::sharedColorPanelExists()
{
    return g_shared != nullptr;
}

ColorPanel::ColorPanel() : m_dialog(new QColorDialog())
{
    m_dialog->setOption(QColorDialog::DontUseNativeDialog);
    // Confirming with the dialog's button is what emits colorSelected, so the buttons are hidden
    // only while every change is sent anyway.
    m_dialog->setOption(QColorDialog::NoButtons, m_continuous);
    m_dialog->setWindowTitle(QStringLiteral("Colors"));
    QObject::connect(m_dialog, &QColorDialog::currentColorChanged, m_dialog,
                     [this](const QColor& color) {
                         if (m_continuous)
                             userPickedColor(colorFromQColor(color), false);
                     });
    QObject::connect(m_dialog, &QColorDialog::colorSelected, m_dialog,
                     [this](const QColor& color) { userPickedColor(colorFromQColor(color), true); });
}

bool ColorPanel::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void ColorPanel::orderFront()
{
    if (!m_dialog)
        return;
    m_dialog->show();
    m_dialog->raise();
}

void ColorPanel::orderOut()
{
    if (m_dialog)
        m_dialog->hide();
}

Color ColorPanel::color() const
{
    return m_dialog ? colorFromQColor(m_dialog->currentColor()) : Color::whiteColor();
}

void ColorPanel::setColor(const Color& color)
{
    if (!m_dialog)
        return;
    m_showing = true;
    // currentColorChanged is emitted inside this call, which is why the flag surrounds it.
    m_dialog->setCurrentColor(qColorFromColor(color));
    m_showing = false;
}

void ColorPanel::setContinuous(bool flag)
{
    m_continuous = flag;
    if (m_dialog)
        m_dialog->setOption(QColorDialog::NoButtons, flag);
}

bool ColorPanel::showsAlpha() const
{
    return m_dialog && m_dialog->testOption(QColorDialog::ShowAlphaChannel);
}

void ColorPanel::setShowsAlpha(bool flag)
{
    if (m_dialog)
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, flag);
}

void ColorPanel::setActiveWell(ColorWell* well)
{
    if (well == m_well)
        return;
    ColorWell* previous = m_well;
    // Switched before the old well is deactivated, so a call back into the panel from deactivate
    // already finds the new one.
    m_well = well;
    if (previous)
        previous->deactivate();
    if (well)
        setColor(well->color());
}

void ColorPanel::wellWentAway(ColorWell* well)
{
    // A well that is no longer the active one must not clear its successor.
    if (m_well == well)
        m_well = nullptr;
}

void ColorPanel::userPickedColor(const Color& color, bool final)
{
    if (m_showing || !m_well)
        return;
    m_well->takeColorFromUser(color, final);
}

Color ColorPanel::colorFromQColor(const QColor& color)
{
    float r = 0, g = 0, b = 0, a = 1;
    color.toRgb().getRgbF(&r, &g, &b, &a);
    return Color::colorWithCalibratedRed(r, g, b, a);
}

QColor ColorPanel::qColorFromColor(const Color& color)
{
    const auto rgba = color.rgbaColor();
    // A colour with no RGB form is shown as opaque white.
    if (!rgba)
        return QColor(Qt::white);
    return QColor::fromRgbF(float(rgba->r), float(rgba->g), float(rgba->b), float(rgba->a));
}

}  // namespace platform

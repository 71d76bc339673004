#pragma once

// The platform's shared colour panel, with Qt's colour dialog standing in: one for the
// process, made at first use. It edits the active colour well: activating a well shows
// the well's colour in the panel, and the colours the user picks go to that well
// (ColorWell::takeColorFromUser), at every change when the panel is continuous, else
// when the user confirms the choice.

#include <Platform/Graphics/Color.h>

#include <QPointer>

#include <QColorDialog>

namespace platform {

class ColorWell;

class ColorPanel {
public:
    static ColorPanel& sharedColorPanel();
    static bool sharedColorPanelExists();

    QColorDialog* dialog() const { return m_dialog; }
    bool isVisible() const;
    void orderFront();
    void orderOut();

    Color color() const;
    // Shows the colour without sending it anywhere.
    void setColor(const Color& color);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool flag);
    bool showsAlpha() const;
    void setShowsAlpha(bool flag);

    ColorWell* activeWell() const { return m_well; }
    // The well the panel edits (null: none); the previous one is deactivated.
    void setActiveWell(ColorWell* well);
    // Called by a well that is destroyed while active.
    void wellWentAway(ColorWell* well);

    // A colour picked by the user, as the dialog reports it (tests call it directly).
    void userPickedColor(const Color& color, bool final);

    static Color colorFromQColor(const QColor& color);
    static QColor qColorFromColor(const Color& color);

private:
    ColorPanel();
    ~ColorPanel() = default;

    QPointer<QColorDialog> m_dialog;
    ColorWell* m_well = nullptr;
    bool m_continuous = true;
    bool m_showing = false;   // while the panel shows a well's colour, it sends nothing
};

}  // namespace platform

#pragma once

// The platform's colour well: a control that shows a colour and lets the user pick
// another in the shared colour panel (ColorPanel). A click activates the well (the
// panel then edits it) and shows the panel. A colour the user picks arrives through
// takeColorFromUser: the well takes it and sends its action, continuously or once the
// choice is made; sending the action first writes the colour back through the "value"
// binding, as a bound control's edits reach its model.
//
// Key-value coding: "color" (and its binding "value"), "enabled". The enabled state is
// the widget's own: a disabled well gets no clicks. Main thread only.

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Views/View.h>

#include <QString>

namespace platform {

class ColorWell : public View, public KeyValueHost {
public:
    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;   // an active well lets the panel go

    const Color& color() const { return m_color; }
    // Redraws; announced under "color".
    virtual void setColor(const Color& color);
    // A colour from the colour panel or a palette: setColor, then the action when the
    // well is continuous (or always, with `final`).
    void takeColorFromUser(const Color& color, bool final = false);

    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool flag) { m_continuous = flag; }
    Responder* target() const { return m_target; }
    void setTarget(Responder* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    // Writes the colour back through the "value" binding, then sends the command with
    // the well as the sender; false when nobody took it.
    bool sendAction();

    // The well the colour panel edits. Exclusive: every other active well lets go.
    bool isActive() const { return m_active; }
    virtual void activate(bool exclusive);
    virtual void deactivate();

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    Value valueForKey(QStringView key) const override;
    void setValueForKey(const Value& value, QStringView key) override;

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    // Activates the well and shows the colour panel.
    void mouseDown(const Event& event) override;

private:
    Color m_color;
    bool m_continuous = true;
    bool m_active = false;
    Responder* m_target = nullptr;
    QString m_action;
};

}  // namespace platform

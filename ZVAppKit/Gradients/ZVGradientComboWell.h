#pragma once

// A colour well that holds a single colour or a gradient (a colour is a one-stop
// gradient), bound under "gradient". The well's own colour follows the first stop. A
// click on an enabled well opens the combo palette (preset gradients and colours);
// from there the well can become the gradient panel's well or the colour panel's, and
// a colour from the colour panel becomes a one-stop gradient written to the bound
// model.
//
// Key-value coding: "gradient" and "isEnabled" (nil is NO) besides the colour well's
// keys. The enabled state is the control's own.

#include <ZVAppKit/Gradients/ZVGradientWellProtocol.h>

#include <Platform/UI/Controls/ColorWell.h>

#include <memory>

class ZVGradientComboWell : public platform::ColorWell,
                            public ZVGradientWellProtocol,
                            public ZVAppKit::GradientSender {
public:
    explicit ZVGradientComboWell(QWidget* parent = nullptr);
    ~ZVGradientComboWell() override;

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    std::shared_ptr<ZVGradient> gradient() const override { return _gradient; }
    // Another object only: a copy, redrawn; the colour becomes its first stop's.
    void setGradient(const std::shared_ptr<ZVGradient>& gradient);
    // A one-stop gradient of the colour, written back through the binding (what the
    // colour panel calls while the well is its well).
    void setColor(const platform::Color& color) override;
    void setIsEnabled(bool flag) { setEnabled(flag); }

    // Becomes the gradient panel's well and shows the panel.
    void activateGradient(bool exclusive);
    bool isGradientActive() const;
    // The colour well's own letting go (what the gradient panel sends when another
    // well takes over).
    void deactivate() override;
    void gradientChanged(const ZVAppKit::GradientSender& sender) override;
    platform::Object& gradientObservable() override { return keyValueObject(); }
    platform::Responder& gradientTarget() override { return *this; }

    void mouseDown(const platform::Event& event) override;

    platform::Color bgcolor() const;
    static const std::shared_ptr<ZVGradient>& bevelShadingLight();
    static const std::shared_ptr<ZVGradient>& bevelShadingDark();
    static const std::shared_ptr<ZVGradient>& bevelGradient();
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<ZVGradient> _gradient;
};

#pragma once

// A small well that shows a gradient (an element's fill in the inspectors) and is bound
// to it under "gradient". A click on an enabled well opens the preset palette beside
// it; the palette's button makes the well the gradient panel's active well, and every
// edit in the panel comes back through gradientChanged, which takes a copy and writes
// it to the bound model. A new well holds a light grey two-stop gradient and is
// disabled until its "isEnabled" binding (or setIsEnabled) says otherwise.
//
// Flipped. Key-value coding: "gradient" (an object, a copy is stored, nil stays nil)
// and "isEnabled" (nil is NO).

#include <ZVAppKit/Gradients/ZVGradientWellProtocol.h>

#include <Platform/Graphics/Color.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Views/View.h>

#include <memory>

class ZVGradientWell : public platform::View, public platform::KeyValueHost, public ZVGradientWellProtocol {
public:
    explicit ZVGradientWell(QWidget* parent = nullptr);
    ~ZVGradientWell() override;

    // A linear gradient from calibrated F3F3F3 (offset 0) to CBCBCB (offset 1).
    static std::shared_ptr<ZVGradient> defaultGradient();

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    std::shared_ptr<ZVGradient> gradient() const override { return _gradient; }
    // A copy, redrawn; every set is announced under "gradient" (no equality test).
    void setGradient(const std::shared_ptr<ZVGradient>& gradient);
    bool isEnabled() const { return _isEnabled; }
    void setIsEnabled(bool flag);
    bool isActive() const { return _isActive; }

    // Becomes the gradient panel's well and shows the panel.
    void activate(bool exclusive);
    void deactivate() override;
    void gradientChanged(const ZVAppKit::GradientSender& sender) override;
    platform::Object& gradientObservable() override { return keyValueObject(); }
    platform::Responder& gradientTarget() override { return *this; }

    bool isFlipped() const override { return true; }
    void mouseDown(const platform::Event& event) override;

    // ---- Drawing
    // The tint of the nearest ancestor that sets one, else green.
    platform::Color bgcolor() const;
    // Made once for the class.
    static const std::shared_ptr<ZVGradient>& bevelShadingLight();
    static const std::shared_ptr<ZVGradient>& bevelShadingDark();
    // Black 0.1 at 0, white 0.1 at 0.95, white 0.5 at 1; offered, drawn by nothing.
    static const std::shared_ptr<ZVGradient>& bevelGradient();
    platform::Rect outerBounds() const;
    platform::Rect innerBounds() const;
    // The background colour and the main-window dependent shading in the outer rect.
    void drawBackground();
    // The frames, and the veil of a disabled well.
    void drawBezel();
    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    std::shared_ptr<ZVGradient> _gradient;
    bool _isActive = false;
    bool _isEnabled = false;
};

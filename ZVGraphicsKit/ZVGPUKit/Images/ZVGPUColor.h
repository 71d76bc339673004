#pragma once

// A colour filter parameter: the values red, green, blue and alpha, sent as a
// four-component uniform.

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <Platform/Graphics/Color.h>

class ZVGPUColor : public ZVGPUVector {
public:
    ZVGPUColor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Colours by the vector's forms (four values expected).
    static std::shared_ptr<ZVGPUColor> vectorWithArray(const platform::ValueList& values);
    static std::shared_ptr<ZVGPUColor> colorWithArray(const platform::ValueList& values);
    static std::shared_ptr<ZVGPUColor> colorWithString(const QString& text);
    // The colour's calibrated RGB components and alpha (black with its alpha when it
    // cannot be converted).
    static std::shared_ptr<ZVGPUColor> initWithColor(const platform::Color& color);

    // The values at 0 to 3 (0 when missing).
    double red() const { return valueAtIndex(0); }
    double green() const { return valueAtIndex(1); }
    double blue() const { return valueAtIndex(2); }
    double alpha() const { return valueAtIndex(3); }

    QString description() const override;
};

#pragma once

// One colour stop of a gradient: a colour at an offset along the gradient (0 at its
// start, 1 at its end), with a weak back-link to the gradient that holds it so that a
// change makes that gradient rebuild its renderer.

#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <memory>

class ZVGradient;

class ZVColorStop : public platform::Object {
public:
    ZVColorStop() = default;
    ZVColorStop(const platform::Color& color, float offset) : _color(color), _offset(offset) {}   // initWithColor:offset:
    ZVColorStop(const ZVColorStop& other) = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    const platform::Color& color() const { return _color; }
    void setColor(const platform::Color& color);
    float offset() const { return _offset; }
    void setOffset(float offset);
    std::shared_ptr<ZVGradient> gradient() const { return _gradient.lock(); }
    void setGradient(const std::shared_ptr<ZVGradient>& gradient) { _gradient = gradient; }

    // The same offset and an equal colour.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    // "c: <colour> o: <offset>"
    QString description() const override;
    // The same colour, offset and back-link.
    std::shared_ptr<platform::Object> copy() const override;

    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

private:
    void gradientChanged() const;

    platform::Color _color;
    std::weak_ptr<ZVGradient> _gradient;
    float _offset = 0;
};

/*
 * Holds a gradient stop's colour and offset and tells the owning gradient when either changes.
 * Each setter skips an equal value, makes the change inside a key-value notification and then
 * clears the renderer of the gradient behind the weak back-link. Decoding writes the members
 * directly, with neither step.
 */
#include <ZVGraphicsKit/Colour/ZVColorStop.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/NumberText.h>

#include <cmath>

const platform::ClassInfo& ZVColorStop::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVColorStop, platform::Object>("ZVColorStop")
            .property(
                "color", [](const ZVColorStop& s) { return s.color().toValue(); },
                [](ZVColorStop& s, const platform::Value& v) {
                    // A value that holds no colour is ignored and the stop keeps the colour it
                    // has.
                    if (const platform::Color* c = platform::Color::fromValue(v))
                        s.setColor(*c);
                })
            .property("offset", &ZVColorStop::offset, &ZVColorStop::setOffset)
            .build();
    return info;
}

void ZVColorStop::gradientChanged() const
{
    // A stop outside a gradient, or one that outlived it, has nothing to clear.
    if (std::shared_ptr<ZVGradient> g = _gradient.lock())
        g->clearCachedGradient();
}

void ZVColorStop::setColor(const platform::Color& color)
{
    if (color == _color)
        return;
    changeValueForKey(u"color", [&] { _color = color; });
    gradientChanged();
}

void ZVColorStop::setOffset(float offset)
{
    if (offset == _offset)
        return;   // a NaN is never equal, so it is always taken
    changeValueForKey(u"offset", [&] { _offset = offset; });
    gradientChanged();
}

bool ZVColorStop::isEqual(const platform::Object& other) const
{
    const auto* stop = dynamic_cast<const ZVColorStop*>(&other);
    return stop && stop->_offset == _offset && stop->_color == _color;
}

std::size_t ZVColorStop::hash() const
{
    // Scaling by 2 to the 32nd keeps the fraction that a plain integer cast would lose: 0.5
    // becomes 2147483648. Offsets 0 and -0, which compare equal, both scale to zero.
    const std::uint64_t scaled = platform::numericCast<std::uint64_t>(double(_offset) * 4294967296.0);
    return std::size_t(scaled) ^ _color.hash();
}

QString ZVColorStop::description() const
{
    return QStringLiteral("c: %1 o: %2").arg(_color.description(), platform::numbertext::fixedString(_offset));
}

std::shared_ptr<platform::Object> ZVColorStop::copy() const
{
    return std::make_shared<ZVColorStop>(*this);
}

void ZVColorStop::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeFloat(_offset, u"offset");
    coder.encodeObject(_color.toValue(), u"color");
    // The gradient encodes its stops, so the link back goes in only as a conditional reference,
    // and not at all once the gradient is gone.
    if (std::shared_ptr<ZVGradient> g = _gradient.lock())
        coder.encodeConditionalObject(g, u"gradient");
}

bool ZVColorStop::initWithCoder(platform::Coder& coder)
{
    _offset = coder.decodeFloatForKey(u"offset");
    const platform::Value color = coder.decodeObjectForKey(u"color");
    const platform::Color* c = platform::Color::fromValue(color);
    // A stop without a colour cannot be drawn; the gradient goes on without it.
    if (!c)
        throw platform::DecodingError("colour stop without a colour");
    // Assigned after the check, so a failed decode leaves the colour and back-link untouched,
    // though the offset has already been replaced.
    _color = *c;
    _gradient = coder.decodeObjectOfClass<ZVGradient>(u"gradient");
    return true;
}

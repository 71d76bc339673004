/*
 * Builds colour parameters from number lists, text or platform colours, and prints them for logs.
 * The list and text forms run the parsing inherited from the vector, so they hold as many values
 * as the input gave, while the conversion from a platform colour stores exactly four.
 */
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>

#include <Platform/Core/NumberText.h>

const platform::ClassInfo& ZVGPUColor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVGPUColor, ZVGPUVector>("ZVGPUColor").build();
    return info;
}

std::shared_ptr<ZVGPUColor> ZVGPUColor::vectorWithArray(const platform::ValueList& values)
{
    auto color = std::make_shared<ZVGPUColor>();
    color->initWithArray(values);
    return color;
}

std::shared_ptr<ZVGPUColor> ZVGPUColor::colorWithArray(const platform::ValueList& values)
{
    return vectorWithArray(values);
}

std::shared_ptr<ZVGPUColor> ZVGPUColor::colorWithString(const QString& text)
{
    auto color = std::make_shared<ZVGPUColor>();
    color->initWithString(text);
    return color;
}

std::shared_ptr<ZVGPUColor> ZVGPUColor::initWithColor(const platform::Color& color)
{
    auto self = std::make_shared<ZVGPUColor>();
    // Red, green and blue are read only from the converted colour. When the conversion gives
    // nothing, alpha still comes from the original, so a half-transparent one is stored as {0, 0,
    // 0, 0.5}.
    const std::optional<platform::Color> rgb = color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
    if (rgb)
        self->m_values = {float(rgb->redComponent()), float(rgb->greenComponent()), float(rgb->blueComponent()),
                          float(rgb->alphaComponent())};
    else
        self->m_values = {0, 0, 0, float(color.alphaComponent())};
    return self;
}

QString ZVGPUColor::description() const
{
    using platform::numbertext::formatFixed;
    // A colour built from two values prints blue and alpha as zero, because the accessors fill in
    // what is missing.
    return QStringLiteral("<%1:0x%2 red=%3 green=%4 blue=%5 alpha=%6>")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(QString::fromLatin1(formatFixed(red(), 6)), QString::fromLatin1(formatFixed(green(), 6)),
             QString::fromLatin1(formatFixed(blue(), 6)), QString::fromLatin1(formatFixed(alpha(), 6)));
}

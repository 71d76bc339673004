/*
 * Turns a number list or a bracketed text into the floats a parameter holds. Each factory makes an
 * empty object and fills it through the matching init method, which replaces all earlier values
 * with the result of a floatsOf overload. No count is enforced here; valueAtIndex covers vectors
 * that are too short.
 */
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <Platform/Core/NumberText.h>

#include <QStringList>

const platform::ClassInfo& ZVGPUVector::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVGPUVector, platform::Object>("ZVGPUVector").build();
    return info;
}

std::shared_ptr<ZVGPUVector> ZVGPUVector::vectorWithArray(const platform::ValueList& values)
{
    auto vector = std::make_shared<ZVGPUVector>();
    vector->initWithArray(values);
    return vector;
}

std::shared_ptr<ZVGPUVector> ZVGPUVector::vectorWithString(const QString& text)
{
    auto vector = std::make_shared<ZVGPUVector>();
    vector->initWithString(text);
    return vector;
}

void ZVGPUVector::initWithString(const QString& text)
{
    m_values = floatsOf(text);
}

void ZVGPUVector::initWithArray(const platform::ValueList& values)
{
    m_values = floatsOf(values);
}

std::vector<float> ZVGPUVector::floatsOf(const platform::ValueList& values)
{
    std::vector<float> floats;
    floats.reserve(std::size_t(values.size()));
    for (const platform::Value& value : values)
        floats.push_back(value.toFloat());
    return floats;
}

std::vector<float> ZVGPUVector::floatsOf(const QString& text)
{
    QStringView body(text);
    // Text that passes both tests has at least two characters, so the length cannot go negative.
    if (body.startsWith(u'[') && body.endsWith(u']'))
        body = body.mid(1, body.size() - 2);
    std::vector<float> floats;
    // "[0.5 0.5 1]" gives three pieces and the values 0.5, 0.5 and 1. Empty pieces are kept, so
    // "[]" gives a single 0, not an empty vector.
    for (QStringView piece : body.split(u' ')) {
        const QByteArray bytes = piece.toUtf8();
        floats.push_back(float(platform::numbertext::scanDouble(bytes, nullptr)));
    }
    return floats;
}

float ZVGPUVector::valueAtIndex(std::size_t index) const
{
    return index < m_values.size() ? m_values[index] : 0.0f;
}

QString ZVGPUVector::description() const
{
    QStringList numbers;
    // Prints the stored values only; missing ones are not shown as 0.
    for (float v : m_values)
        numbers << platform::numbertext::generalString(double(v));
    return QStringLiteral("<%1:0x%2 - (%3)>").arg(className()).arg(quintptr(this), 0, 16).arg(numbers.join(QStringLiteral(", ")));
}

#pragma once

// What styles and elements both answer about style values: the fragments present and
// the values under style keys, plain and typed. Style keys are never properties, so the
// values come and go through the runtime's undefined-key hooks, which a class adopting
// this protocol implements (and which then override platform::Object's as well).

#include <Platform/Core/Value.h>

#include <QStringList>
#include <QStringView>

#include <cstdint>

class StyleAccess {
public:
    virtual ~StyleAccess() = default;

    // The fragments present, each once, in a stable order.
    virtual QStringList styleFragments() const = 0;
    virtual platform::Value valueForUndefinedKey(QStringView key) const = 0;
    // The value read through key-value coding, converted; an absent value gives 0, 0.0 or false.
    virtual std::int32_t intValueForKey(QStringView key) const = 0;
    virtual float floatValueForKey(QStringView key) const = 0;
    virtual bool boolValueForKey(QStringView key) const = 0;
    virtual void setValueForUndefinedKey(const platform::Value& value, QStringView key) = 0;
    // The number written through key-value coding, so the write is announced.
    virtual void setIntValue(std::int32_t value, QStringView key) = 0;
    virtual void setFloatValue(float value, QStringView key) = 0;
    virtual void setBoolValue(bool value, QStringView key) = 0;
};

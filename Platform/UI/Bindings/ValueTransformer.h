#pragma once

// The platform's value transformer: turns a bound value into what the bound view shows
// and, when it allows it, back. Transformers are registered by name for the bindings
// that name theirs (NSValueTransformerNameBindingOption); the three standard ones
// ("NSNegateBoolean", "NSIsNil", "NSIsNotNil") are always there.
//
// Main thread only, like the bindings that use them.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

inline const QString NSNegateBooleanTransformerName = QStringLiteral("NSNegateBoolean");
inline const QString NSIsNilTransformerName = QStringLiteral("NSIsNil");
inline const QString NSIsNotNilTransformerName = QStringLiteral("NSIsNotNil");

class ValueTransformer : public Object {
public:
    // The identity by default.
    virtual Value transformedValue(const Value& value) const { return value; }
    virtual bool allowsReverseTransformation() const { return true; }
    // The forward transformation by default (right for transformers that are their own
    // inverse); transformers that cannot go back answer false above and are never
    // asked.
    virtual Value reverseTransformedValue(const Value& value) const { return transformedValue(value); }

    // A null transformer removes the name.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
    static QStringList valueTransformerNames();
};

}  // namespace platform

/*
 * Keeps a process-wide table from names to shared transformers, and defines the standard ones it
 * starts with. The static functions reach the table through registry() and hold its lock while
 * they read or change it.
 */
#include <Platform/UI/Bindings/ValueTransformer.h>

#include <QHash>

#include <mutex>

namespace platform {

namespace {

// "NSNegateBoolean": its own inverse.
class NegateBooleanTransformer final : public ValueTransformer {
public:
    Value transformedValue(const Value& value) const override { return Value(!value.toBool()); }
};

// Counts both nil and null as nil, and the flag turns the answer round for the opposite
// transformer. There is no way back, as a boolean does not tell which value it came from.
class IsNilTransformer final : public ValueTransformer {
public:
    explicit IsNilTransformer(bool negated) : m_negated(negated) {}
    Value transformedValue(const Value& value) const override
    {
        const bool isNil = value.isNil() || value.isNull();
        return Value(m_negated ? !isNil : isNil);
    }
    bool allowsReverseTransformation() const override { return false; }

private:
    bool m_negated;
};

struct Registry {
    std::mutex lock;
    QHash<QString, std::shared_ptr<ValueTransformer>> byName;

    // Fills in the standard names during construction, so they are present before the first lookup
    // or registration can run.
    Registry()
    {
        byName.insert(NSNegateBooleanTransformerName, std::make_shared<NegateBooleanTransformer>());
        byName.insert(NSIsNilTransformerName, std::make_shared<IsNilTransformer>(false));
        byName.insert(NSIsNotNilTransformerName, std::make_shared<IsNilTransformer>(true));
    }
};

Registry& registry()
{
    // Built on the first call, and only once even when several threads arrive together.
    static Registry shared;
    return shared;
}

}  // namespace

void ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Inserting under a name already in use replaces its transformer; those who obtained the
    // former one keep it alive through their shared pointer.
    if (transformer)
        r.byName.insert(name, std::move(transformer));
    else
        r.byName.remove(name);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // An unknown name gives a null pointer.
    return r.byName.value(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    QStringList names = r.byName.keys();
    // The hash has no defined order; sorting makes the result repeatable.
    names.sort();
    return names;
}

}  // namespace platform

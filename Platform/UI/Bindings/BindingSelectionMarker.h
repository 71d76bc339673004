#pragma once

// The markers a selection answers where it has no single value: several selected
// objects whose values differ, nothing selected, or a key the selected objects do not
// have. A marker is a runtime value of its own kind, equal only to the same marker, so
// it never equals a real value (and a push-back compared with it always writes).

#include <Platform/Core/Value.h>

namespace platform {

class BindingSelectionMarker final : public CustomValue {
public:
    enum class Kind : std::uint8_t { MultipleValues, NoSelection, NotApplicable };

    explicit BindingSelectionMarker(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    QString typeName() const override { return QStringLiteral("NSBindingSelectionMarker"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override { return std::size_t(m_kind) + 0x5e1ec7; }
    QString description() const override;

private:
    Kind m_kind;
};

// The shared values of the three markers.
const Value& NSMultipleValuesMarker();
const Value& NSNoSelectionMarker();
const Value& NSNotApplicableMarker();

bool isBindingSelectionMarker(const Value& value);

}  // namespace platform

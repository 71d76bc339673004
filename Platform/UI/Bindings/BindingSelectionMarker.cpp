/*
 * Gives the three selection markers their equality, their text and one shared Value each. Code
 * that meets a value of unknown origin asks isBindingSelectionMarker, which goes by the value's
 * type and so also accepts a marker made separately.
 */
#include <Platform/UI/Bindings/BindingSelectionMarker.h>

#include <memory>

namespace platform {

bool BindingSelectionMarker::isEqual(const CustomValue& other) const
{
    // The cast is unchecked, so the other value must already be known to be a marker.
    return static_cast<const BindingSelectionMarker&>(other).m_kind == m_kind;
}

QString BindingSelectionMarker::description() const
{
    switch (m_kind) {
    case Kind::MultipleValues:
        return QStringLiteral("<MULTIPLE VALUES MARKER>");
    case Kind::NoSelection:
        return QStringLiteral("<NO SELECTION MARKER>");
    case Kind::NotApplicable:
        return QStringLiteral("<NOT APPLICABLE MARKER>");
    }
    return typeName();
}

namespace {

const Value& marker(BindingSelectionMarker::Kind kind)
{
    // Indexed by Kind, so the entries must keep the enum's order: NoSelection is 1 and picks the
    // second. Built on first use, which lets other static initialisers ask for a marker.
    static const Value markers[] = {
        Value(std::make_shared<BindingSelectionMarker>(BindingSelectionMarker::Kind::MultipleValues)),
        Value(std::make_shared<BindingSelectionMarker>(BindingSelectionMarker::Kind::NoSelection)),
        Value(std::make_shared<BindingSelectionMarker>(BindingSelectionMarker::Kind::NotApplicable)),
    };
    return markers[std::size_t(kind)];
}

}  // namespace

const Value& NSMultipleValuesMarker() { return marker(BindingSelectionMarker::Kind::MultipleValues); }
const Value& NSNoSelectionMarker() { return marker(BindingSelectionMarker::Kind::NoSelection); }
const Value& NSNotApplicableMarker() { return marker(BindingSelectionMarker::Kind::NotApplicable); }

bool isBindingSelectionMarker(const Value& value)
{
    return value.customAs<BindingSelectionMarker>() != nullptr;
}

}  // namespace platform

#pragma once

// The names the binding layer shares with its users: the keys of a binding's
// information, the binding options and the common binding names, as the platform
// spells them.

#include <QString>

namespace platform {

// infoForBinding: the observed object, the observed key path and the options.
inline const QString NSObservedObjectKey = QStringLiteral("NSObservedObject");
inline const QString NSObservedKeyPathKey = QStringLiteral("NSObservedKeyPath");
inline const QString NSOptionsKey = QStringLiteral("NSOptions");

// Options. The transformer option holds a ValueTransformer object; the name option a
// name registered with ValueTransformer::setValueTransformer. The placeholders stand
// in for a nil bound value and for the selection markers.
inline const QString NSValueTransformerBindingOption = QStringLiteral("NSValueTransformer");
inline const QString NSValueTransformerNameBindingOption = QStringLiteral("NSValueTransformerName");
inline const QString NSNullPlaceholderBindingOption = QStringLiteral("NSNullPlaceholder");
inline const QString NSMultipleValuesPlaceholderBindingOption = QStringLiteral("NSMultipleValuesPlaceholder");
inline const QString NSNoSelectionPlaceholderBindingOption = QStringLiteral("NSNoSelectionPlaceholder");
inline const QString NSNotApplicablePlaceholderBindingOption = QStringLiteral("NSNotApplicablePlaceholder");

// Binding names the kits unbind before a window closes.
inline const QString NSValueBinding = QStringLiteral("value");
inline const QString NSContentBinding = QStringLiteral("content");
inline const QString NSContentObjectsBinding = QStringLiteral("contentObjects");
inline const QString NSContentValuesBinding = QStringLiteral("contentValues");
inline const QString NSSelectedObjectBinding = QStringLiteral("selectedObject");
inline const QString NSEnabledBinding = QStringLiteral("enabled");

}  // namespace platform

#pragma once

// What a save tells the user while it runs: the save-progress panel's bar (maximum and
// value), its text, the last step ("Finalizing Save. Please Wait.") and one pass of the
// panel's modal session between pages. The document window fills these in; without a
// window (tests, exports) they do nothing.

#include <QString>

#include <functional>

namespace ToonfoldDocuments {

inline const QString FinalizingSaveText = QStringLiteral("Finalizing Save. Please Wait.");
inline const QString ArchivingDodudText = QStringLiteral("Archiving Dodud. Please Wait.");

struct SaveProgress {
    std::function<void(double maximum)> setMaximum;
    std::function<void(double value)> setValue;
    std::function<void(const QString& text)> setText;
    // The bar becomes indeterminate with FinalizingSaveText.
    std::function<void()> finalizeSave;
    // Runs the panel's modal session once, when it is open.
    std::function<void()> runModalSessionOnce;
};

}  // namespace ToonfoldDocuments

#pragma once

// The interface files of the program: forms built in code, each registered under the
// name the system loads it by ("ZVProgressIndicatorController", "FormatBar", ...).
// Loading a form for an owner builds its objects, connects the owner's outlets and
// the controls' commands (InterfaceLoader), and hands the top-level objects (windows,
// and views that are not inside a window) to the caller, which owns them from then on.
// Texts are localised as the form is built (InterfaceLoader::localized).
//
// The kits register their forms in their initialisers; a later registration under a
// name replaces the earlier one. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace platform {

class InterfaceLoader;
class Responder;

class InterfaceRegistry {
public:
    using Builder = std::function<void(InterfaceLoader& load)>;

    static InterfaceRegistry& shared();

    void registerInterface(const QString& name, Builder builder);
    bool hasInterface(const QString& name) const;
    // Sorted.
    QStringList interfaceNames() const;

    // Builds the form for the owner and appends its top-level objects; false (and
    // nothing built) when no form has that name.
    bool loadInterface(const QString& name, Responder* owner, std::vector<QPointer<QObject>>& topLevelObjects) const;

    // Frees each object of the list that is still alive, once, and empties the list.
    static void releaseTopLevelObjects(std::vector<QPointer<QObject>>& topLevelObjects);

private:
    InterfaceRegistry() = default;
    std::map<QString, Builder> m_builders;
};

}  // namespace platform

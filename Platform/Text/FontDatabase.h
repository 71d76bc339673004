#pragma once

// The installed faces, read from fontconfig (which honours FONTCONFIG_FILE, so tests
// see only their own fonts). The list is read once and kept; reload() reads it again.
// Safe to use from any thread: readers work on an immutable snapshot.

#include <Platform/Text/FontFace.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

using FontFaceRef = std::shared_ptr<const FontFace>;

class FontDatabase {
public:
    static FontDatabase& shared();

    // The face whose PostScript name is `name`, else whose full name is `name`; null
    // when none is installed.
    FontFaceRef faceWithName(const QString& name) const;
    // Family names, sorted without regard to case.
    QStringList familyNames() const;
    // The faces of a family (exact name) ordered by weight, then traits, then name;
    // empty for an unknown family.
    std::vector<FontFaceRef> facesOfFamily(const QString& family) const;
    // The face fontconfig chooses for a plain sans-serif text: the user font.
    FontFaceRef userFace() const;

    // Families the program names but no free package ships, mapped to installed faces of
    // the same kind by a fontconfig file of the program's own: only its substitution
    // rules count (match target "pattern": families prepended, a weight assigned).
    // False, and no stand-ins, when the file cannot be read.
    bool setStandInConfigurationFile(const QString& path);
    struct StandIn {
        QString family;             // an installed family
        std::optional<int> weight;  // the font manager's scale, when the file sets one
    };
    // The first installed family the file's rules put before `family`, for a family no
    // installed face has; nothing without one.
    std::optional<StandIn> standInForFamily(const QString& family) const;

    void reload();

private:
    FontDatabase();
    struct Snapshot {
        std::vector<FontFaceRef> faces;
        QHash<QString, FontFaceRef> byPostScriptName;
        QHash<QString, FontFaceRef> byFullName;
        QHash<QString, std::vector<FontFaceRef>> byFamily;
        QStringList families;
        FontFaceRef userFace;
    };
    static std::shared_ptr<const Snapshot> load();
    std::shared_ptr<const Snapshot> snapshot() const;

    mutable std::mutex m_lock;
    std::shared_ptr<const Snapshot> m_snapshot;
    // The stand-in rules (a fontconfig configuration without fonts), used under m_lock.
    std::shared_ptr<void> m_standIns;
};

}  // namespace platform

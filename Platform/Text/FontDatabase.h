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
};

}  // namespace platform

#pragma once

// Writing a new version of a file or folder without ever damaging the last good one:
// the new version is written into a fresh sibling of the destination, created
// exclusively in the same folder, and swapped in only when it is complete.
//
//     auto replacement = platform::SafeReplacement::begin(path, platform::SafeReplacement::Kind::Folder, &error);
//     if (!replacement) return false;
//     ... write everything below replacement->path() ...
//     return replacement->commit(&error);   // or let it go out of scope: nothing changes
//
// Every save of a document and every export goes through this class. A replacement
// that is neither committed nor discarded discards itself when destroyed, so any early
// return leaves the destination as it was and nothing beside it.

#include <Platform/Core/Error.h>

#include <QString>

#include <optional>

namespace platform {

class SafeReplacement {
public:
    enum class Kind { File, Folder };

    // Makes the sibling: an empty file or an empty folder with a new name beside the
    // destination. A destination that is a symbolic link is replaced at the link's
    // target, so the link stays. Fails (nullopt, an NSPOSIXErrorDomain error naming
    // the destination) when the folder does not exist or cannot be written.
    static std::optional<SafeReplacement> begin(const QString& destination, Kind kind, Error* error = nullptr);

    SafeReplacement(SafeReplacement&& other) noexcept;
    SafeReplacement& operator=(SafeReplacement&& other) noexcept;
    SafeReplacement(const SafeReplacement&) = delete;
    SafeReplacement& operator=(const SafeReplacement&) = delete;
    ~SafeReplacement();

    // Where the new version is written.
    const QString& path() const { return m_path; }
    // What it replaces (the link's target when the destination was a link).
    const QString& destination() const { return m_destination; }
    Kind kind() const { return m_kind; }

    // Syncs the new version to disk (a file linked from the copy it replaces is that
    // copy's file, already on disk), gives it the permissions of the copy it replaces,
    // swaps it in (atomically where the file system can exchange two names; elsewhere
    // the old copy moves aside and comes back on failure) and removes the old copy.
    // On failure the destination is as it was and the sibling is gone.
    bool commit(Error* error = nullptr);

    // Removes the sibling and everything written into it; the destination is untouched.
    void discard();

private:
    SafeReplacement(QString destination, QString path, Kind kind);

    QString m_destination;
    QString m_path;
    Kind m_kind = Kind::File;
    bool m_open = false;
};

}  // namespace platform

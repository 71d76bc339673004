#pragma once

// The single-file form of a package: the 8 bytes "dFnT" "0011" followed by a tar
// stream (restricted pax, path names stored as the bytes given). The class operations
// pack a folder into such a file and extract one into a folder on the calling thread;
// an instance runs the same work in the background and reports to its delegate on the
// main thread.
//
// Neither direction changes the process's current folder or locale, so other threads
// may go on using both. Extraction reads tar formats only and keeps every entry inside
// the destination (see docs/archive.md).

#include <ZVFoundation/Archive/ZVTarchiveDelegate.h>

#include <Platform/Core/Error.h>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

class ZVTarchive : public std::enable_shared_from_this<ZVTarchive> {
public:
    // The progress message a caller names when it packs: it receives a null sender and
    // the fraction done, from 0.0 to 1.0.
    using ProgressSelector = void (ZVTarchiveDelegate::*)(ZVTarchive* sender, double fraction);

    // Packs everything below the folder `path` into the file `toPath` (replacing it).
    // True when every entry was written. Progress goes to the delegate when both it and
    // the selector are given; 1.0 comes last, after a failure too.
    static bool archivePath(const QString& path, const QString& toPath, ZVTarchiveDelegate* progressDelegate,
                            ProgressSelector progressSelector, platform::Error* error = nullptr);

    // The same with a progress message of the delegate's own class, called on the
    // delegate as that class: through the base's member pointer, a delegate with several
    // bases gets a call the undefined-behaviour sanitizer refuses.
    template <class Delegate>
        requires std::is_base_of_v<ZVTarchiveDelegate, Delegate>
    static bool archivePath(const QString& path, const QString& toPath, Delegate* progressDelegate,
                            void (Delegate::*progressSelector)(ZVTarchive*, double), platform::Error* error = nullptr)
    {
        std::function<void(double)> progress;
        if (progressDelegate && progressSelector)
            progress = [progressDelegate, progressSelector](double fraction) { (progressDelegate->*progressSelector)(nullptr, fraction); };
        return archivePathWithProgress(path, toPath, progress, error);
    }

    // The same with the progress as a function (none when empty).
    static bool archivePathWithProgress(const QString& path, const QString& toPath, const std::function<void(double)>& progress,
                                        platform::Error* error = nullptr);

    // Extracts the archive file `path` into the existing folder `toPath`, replacing
    // items of the same names. True when the archive was extracted, or when the archive
    // stopped at a damaged or refused entry and the delegate accepted what came before.
    // A missing file or one without the magic gives false and no error object.
    static bool unarchivePath(const QString& path, const QString& toPath, ZVTarchiveDelegate* progressDelegate,
                              platform::Error* error = nullptr);

    // The background interface. An instance must be owned by a std::shared_ptr: the
    // work keeps it alive until the delegate has heard the outcome.
    ZVTarchive() = default;
    ZVTarchive(const ZVTarchive&) = delete;
    ZVTarchive& operator=(const ZVTarchive&) = delete;

    // With `inBackground` the work runs on a thread of its own, else on the calling
    // thread; either way the delegate hears of it on the main thread. The threads are
    // joined by the time the application object is gone: packing in flight then
    // finishes, extraction in flight is cancelled (removing what it added), and the
    // delegate hears nothing more. After that no background work starts.
    void archiveInBackground(bool inBackground, const QString& fromPath, const QString& toPath);
    // With `forProgress` the entries are counted first, and the delegate hears the
    // fraction done after each one.
    void unarchiveInBackground(bool inBackground, const QString& fromPath, const QString& toPath,
                               bool forProgress = false);

    // Not owned; set and cleared on the main thread.
    ZVTarchiveDelegate* delegate() const { return m_delegate.load(); }
    void setDelegate(ZVTarchiveDelegate* delegate) { m_delegate.store(delegate); }

    // Set when an operation starts; clearing it cancels the running one.
    bool shouldContinue() const { return m_shouldContinue.load(); }
    void setShouldContinue(bool shouldContinue) { m_shouldContinue.store(shouldContinue); }

private:
    void _archivePath(const QString& fromPath, const QString& toPath);
    void _unarchivePath(const QString& fromPath, const QString& toPath, bool forProgress);

    std::atomic<ZVTarchiveDelegate*> m_delegate{nullptr};
    std::atomic<bool> m_shouldContinue{false};
};

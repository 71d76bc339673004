#pragma once

// A sound backend without audio: its players only keep their state, and the backend
// records every start, so tests can see what would have sounded.

#include <Platform/UI/Sound/SoundBackend.h>

#include <QStringList>

#include <memory>

namespace platform {

class NullSoundBackend : public SoundBackend, public std::enable_shared_from_this<NullSoundBackend> {
public:
    std::unique_ptr<SoundPlayer> playerForFile(const QString& path) override;
    QStringList fileExtensions() const override;

    // The files started so far, in order (a loop counts once per start).
    const QStringList& played() const { return m_played; }
    void clearPlayed() { m_played.clear(); }

private:
    friend class NullSoundPlayer;
    QStringList m_played;
};

}  // namespace platform

#pragma once

// The platform's sound: one sound file, played, paused, resumed and stopped, once or
// in a loop, through the process's sound backend (Qt Multimedia unless a program or a
// test installs another, such as NullSoundBackend).
//
// Named sounds are the application's sound resources ("name.wav" among the resources
// or in their "Sounds" folder) and the desktop's sound theme (freedesktop "stereo"
// sounds in the XDG data folders), in that order, with the backend's file extensions.
//
// Main thread only.

#include <Platform/Core/Object.h>
#include <Platform/UI/Sound/SoundBackend.h>

#include <QString>

#include <memory>

namespace platform {

class Sound : public Object {
public:
    // Made with std::make_shared; the file is loaded by the backend (see isLoaded).
    explicit Sound(const QString& path);
    ~Sound() override;

    // The named sound, made at first use and kept for the life of the process; null
    // when there is no such sound.
    static std::shared_ptr<Sound> soundNamed(const QString& name);
    // The file of a named sound; empty when there is none.
    static QString pathForSoundNamed(const QString& name);

    // The backend every sound made from now on plays through; null puts back the
    // default (Qt Multimedia).
    static void setBackend(std::shared_ptr<SoundBackend> backend);
    static SoundBackend& backend();

    const QString& path() const { return m_path; }
    bool isLoaded() const { return m_player != nullptr; }

    // As the platform's: play starts from the beginning and answers false while the
    // sound is already playing; pause stops it where it is and resume goes on (the
    // backend plays short sounds, so resume starts them again); stop ends it.
    virtual bool play();
    virtual bool pause();
    virtual bool resume();
    virtual bool stop();
    bool isPlaying() const;
    bool loops() const { return m_loops; }
    void setLoops(bool loops);

private:
    QString m_path;
    std::unique_ptr<SoundPlayer> m_player;
    bool m_loops = false;
    bool m_paused = false;
};

}  // namespace platform

#pragma once

// The sound through which every sound of the application plays: the platform's sound
// with one process-wide mute flag. While muted, play, loop and resume do nothing and
// answer false; pause and stop still work, and a sound already playing goes on.
// Main thread only (the flag has no lock).

#include <Platform/UI/Sound/Sound.h>

#include <QString>

#include <memory>

class ZVSound : public platform::Sound {
public:
    explicit ZVSound(const QString& path) : platform::Sound(path) {}

    static void mute(bool flag);
    static bool isMuted();

    // The named sound (the platform's named-sound lookup), made at first use and kept;
    // null when there is none.
    static std::shared_ptr<ZVSound> soundNamed(const QString& name);

    bool play() override;
    // Sets the loop flag and plays.
    bool loop();
    bool resume() override;
    bool looping() const { return loops(); }
};

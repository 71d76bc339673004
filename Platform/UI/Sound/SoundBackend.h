#pragma once

// What plays the platform's sounds: Qt Multimedia in the application, a backend that
// only records in tests and on machines without audio (NullSoundBackend).

#include <Platform/UI/Sound/SoundPlayer.h>

#include <QString>

#include <memory>

namespace platform {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // A player of the sound file; null when the backend cannot load it.
    virtual std::unique_ptr<SoundPlayer> playerForFile(const QString& path) = 0;
    // The file name extensions the backend plays, in the order they are looked for.
    virtual QStringList fileExtensions() const = 0;
};

}  // namespace platform

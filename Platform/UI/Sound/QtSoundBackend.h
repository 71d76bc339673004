#pragma once

// Sounds through Qt Multimedia's sound effects (uncompressed WAV files, played with
// little latency, as short interface sounds are).

#include <Platform/UI/Sound/SoundBackend.h>

namespace platform {

class QtSoundBackend : public SoundBackend {
public:
    std::unique_ptr<SoundPlayer> playerForFile(const QString& path) override;
    QStringList fileExtensions() const override;
};

}  // namespace platform

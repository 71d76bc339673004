#pragma once

// One loaded sound as a backend plays it.

namespace platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // From the start; false when the backend cannot play it now.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Whether playing starts over at the end until stopped.
    virtual void setLoops(bool loops) = 0;
};

}  // namespace platform

/*
 * Checks one mute flag before each start of playback, and keeps one shared object per sound name.
 */
#include <ZVAppKit/Sound/ZVSound.h>

#include <map>

namespace {

bool gMuted = false;

}  // namespace

void ZVSound::mute(bool flag)
{
    gMuted = flag;
}

bool ZVSound::isMuted()
{
    return gMuted;
}

std::shared_ptr<ZVSound> ZVSound::soundNamed(const QString& name)
{
    // Every caller of a name gets the same object, so stopping or looping it affects them all. The
    // map is never destroyed, so its sounds are not torn down at exit.
    static auto* named = new std::map<QString, std::shared_ptr<ZVSound>>();   // lives for the process
    if (const auto found = named->find(name); found != named->end())
        return found->second;
    const QString path = pathForSoundNamed(name);
    if (path.isEmpty())
        return nullptr;
    auto sound = std::make_shared<ZVSound>(path);
    // Failures are not stored, so a later request for the name tries again.
    if (!sound->isLoaded())
        return nullptr;
    named->emplace(name, sound);
    return sound;
}

bool ZVSound::play()
{
    if (gMuted)
        return false;
    return platform::Sound::play();
}

bool ZVSound::loop()
{
    if (gMuted)
        return false;
    // Reached only when not muted, so a refused loop leaves the loop flag as it was.
    setLoops(true);
    return platform::Sound::play();
}

bool ZVSound::resume()
{
    if (gMuted)
        return false;
    return platform::Sound::resume();
}

/*
 * Imitates playback with a flag in each player; players report their starts to the backend that
 * made them through a weak pointer, so they do not keep it alive.
 */
#include <Platform/UI/Sound/NullSoundBackend.h>

#include <QFileInfo>

namespace platform {

class NullSoundPlayer : public SoundPlayer {
public:
    NullSoundPlayer(std::weak_ptr<NullSoundBackend> backend, QString path)
        : m_backend(std::move(backend)), m_path(std::move(path))
    {
    }
    bool play() override
    {
        m_playing = true;
        // Once the backend is gone the start goes unrecorded, but play still answers true.
        if (auto backend = m_backend.lock())
            backend->m_played.push_back(m_path);
        return true;
    }
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }
    void setLoops(bool) override {}

private:
    std::weak_ptr<NullSoundBackend> m_backend;
    QString m_path;
    bool m_playing = false;
};

std::unique_ptr<SoundPlayer> NullSoundBackend::playerForFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    // weak_from_this yields an empty pointer unless a shared_ptr owns the backend.
    return std::make_unique<NullSoundPlayer>(weak_from_this(), path);
}

QStringList NullSoundBackend::fileExtensions() const
{
    return {QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("oga")};
}

}  // namespace platform

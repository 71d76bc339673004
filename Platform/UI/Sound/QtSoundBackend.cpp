/*
 * Gives each player a QSoundEffect of its own, so sounds start and stop independently of one
 * another.
 */
#include <Platform/UI/Sound/QtSoundBackend.h>

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

class QtSoundPlayer : public SoundPlayer {
public:
    explicit QtSoundPlayer(const QString& path) { m_effect.setSource(QUrl::fromLocalFile(path)); }
    bool play() override
    {
        // The effect loads its source asynchronously, so a bad file may not show as an error yet.
        if (m_effect.status() == QSoundEffect::Error)
            return false;
        m_effect.play();
        return true;
    }
    void stop() override { m_effect.stop(); }
    bool isPlaying() const override { return m_effect.isPlaying(); }
    void setLoops(bool loops) override { m_effect.setLoopCount(loops ? QSoundEffect::Infinite : 1); }

private:
    QSoundEffect m_effect;
};

}  // namespace

std::unique_ptr<SoundPlayer> QtSoundBackend::playerForFile(const QString& path)
{
    // Checks just that the file exists; an undecodable one still gets a player.
    if (!QFileInfo(path).isFile())
        return nullptr;
    return std::make_unique<QtSoundPlayer>(path);
}

QStringList QtSoundBackend::fileExtensions() const
{
    return {QStringLiteral("wav")};
}

}  // namespace platform

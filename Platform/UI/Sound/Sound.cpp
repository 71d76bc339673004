/*
 * Finds sound files by name and plays them through a player obtained from the process-wide
 * backend. A Sound asks for its player once, when constructed, and later calls go to that player;
 * without one, the calls that start or stop playing answer false. The backend decides both which
 * extensions are searched and which player is made, so a program installs its own before making
 * sounds.
 */
#include <Platform/UI/Sound/Sound.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Sound/QtSoundBackend.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>

namespace platform {

namespace {

std::shared_ptr<SoundBackend>& installedBackend()
{
    static auto* backend = new std::shared_ptr<SoundBackend>();   // lives for the process
    return *backend;
}

}  // namespace

void Sound::setBackend(std::shared_ptr<SoundBackend> backend)
{
    installedBackend() = std::move(backend);
}

SoundBackend& Sound::backend()
{
    std::shared_ptr<SoundBackend>& backend = installedBackend();
    if (!backend)
        backend = std::make_shared<QtSoundBackend>();
    return *backend;
}

Sound::Sound(const QString& path) : m_path(path), m_player(backend().playerForFile(path)) {}

Sound::~Sound()
{
    if (m_player)
        m_player->stop();
}

QString Sound::pathForSoundNamed(const QString& name)
{
    // A slash could lead the name out of the searched folders.
    if (name.isEmpty() || name.contains(u'/'))
        return QString();
    const QString resources = Bundle::mainBundle().resourcePath();
    QStringList folders{resources, QDir(resources).filePath(QStringLiteral("Sounds"))};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.push_back(QDir(data).filePath(QStringLiteral("sounds/freedesktop/stereo")));
    const QStringList extensions = backend().fileExtensions();
    // Folders come before extensions: with wav and oga both accepted, the application's ping.oga
    // wins over the theme's ping.wav.
    for (const QString& folder : folders)
        for (const QString& extension : extensions) {
            const QString path = QDir(folder).filePath(name + u'.' + extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    return QString();
}

std::shared_ptr<Sound> Sound::soundNamed(const QString& name)
{
    // Only sounds that loaded are kept, so a name that failed is searched for again next time. A
    // kept sound stays with its player after the backend changes.
    static auto* named = new std::map<QString, std::shared_ptr<Sound>>();   // lives for the process
    if (const auto found = named->find(name); found != named->end())
        return found->second;
    const QString path = pathForSoundNamed(name);
    if (path.isEmpty())
        return nullptr;
    auto sound = std::make_shared<Sound>(path);
    if (!sound->isLoaded())
        return nullptr;
    named->emplace(name, sound);
    return sound;
}

bool Sound::play()
{
    if (!m_player || m_player->isPlaying())
        return false;
    m_paused = false;
    return m_player->play();
}

bool Sound::pause()
{
    if (!m_player || !m_player->isPlaying())
        return false;
    // A player has no pause of its own, so it is stopped and the flag alone tells resume that
    // there is something to restart.
    m_player->stop();
    m_paused = true;
    return true;
}

bool Sound::resume()
{
    if (!m_player || !m_paused)
        return false;
    m_paused = false;
    return m_player->play();
}

bool Sound::stop()
{
    if (!m_player)
        return false;
    m_paused = false;
    m_player->stop();
    return true;
}

bool Sound::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

void Sound::setLoops(bool loops)
{
    m_loops = loops;
    if (m_player)
        m_player->setLoops(loops);
}

}  // namespace platform

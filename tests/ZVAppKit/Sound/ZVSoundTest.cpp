// Sounds with the global mute, on the backend that only records: while muted nothing
// starts (play, loop and resume answer false), pause and stop still work, a playing
// sound goes on; after unmuting the next play sounds and nothing refused comes back.

#include <ZVAppKit/Sound/ZVSound.h>

#include <Platform/UI/Sound/NullSoundBackend.h>

#include <tests/support/Files.h>

#include <QDir>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A short mono 16-bit WAV file of silence.
QByteArray silentWav(int milliseconds)
{
    const quint32 rate = 8000, samples = rate * quint32(milliseconds) / 1000, dataBytes = samples * 2;
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(rate);
    u32(rate * 2);   // bytes per second
    u16(2);          // block align
    u16(16);         // bits per sample
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

class ZVSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend = std::make_shared<platform::NullSoundBackend>();
        platform::Sound::setBackend(backend);
        ZVSound::mute(false);
        // A sound of the desktop's theme, in the test program's private data folder.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        ASSERT_TRUE(tftest::writeFile(QDir(data).filePath(QStringLiteral("sounds/freedesktop/stereo/TestChime.wav")),
                                          silentWav(50)));
        ASSERT_TRUE(tftest::writeFile(QDir(data).filePath(QStringLiteral("sounds/freedesktop/stereo/TestLoop.wav")),
                                          silentWav(50)));
    }
    void TearDown() override
    {
        ZVSound::mute(false);
        platform::Sound::setBackend(nullptr);
    }
    std::shared_ptr<platform::NullSoundBackend> backend;
};

TEST_F(ZVSoundTest, NamedSoundsAreFoundOnceAndMissingOnesAreNull)
{
    const std::shared_ptr<ZVSound> chime = ZVSound::soundNamed(QStringLiteral("TestChime"));
    ASSERT_NE(chime, nullptr);
    EXPECT_EQ(chime, ZVSound::soundNamed(QStringLiteral("TestChime")));
    EXPECT_EQ(ZVSound::soundNamed(QStringLiteral("NoSuchSound")), nullptr);
    EXPECT_EQ(ZVSound::soundNamed(QStringLiteral("../TestChime")), nullptr);
}

TEST_F(ZVSoundTest, MuteSilencesEverySoundAndUnmuteDoesNotReplay)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    auto chime = std::make_shared<ZVSound>(QDir(data).filePath(QStringLiteral("sounds/freedesktop/stereo/TestChime.wav")));
    auto loop = std::make_shared<ZVSound>(QDir(data).filePath(QStringLiteral("sounds/freedesktop/stereo/TestLoop.wav")));
    ASSERT_TRUE(chime->isLoaded());

    ZVSound::mute(true);
    EXPECT_TRUE(ZVSound::isMuted());
    EXPECT_FALSE(chime->play());
    EXPECT_FALSE(loop->loop());
    EXPECT_FALSE(loop->looping());   // the loop flag is left as it was
    EXPECT_FALSE(chime->resume());
    EXPECT_TRUE(backend->played().isEmpty());

    ZVSound::mute(false);
    EXPECT_TRUE(chime->play());
    EXPECT_EQ(backend->played(), QStringList{chime->path()});   // nothing refused comes later
}

TEST_F(ZVSoundTest, MutingLeavesPlayingSoundsAndPauseAndStopWork)
{
    auto loop = ZVSound::soundNamed(QStringLiteral("TestLoop"));
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->loop());
    EXPECT_TRUE(loop->looping());
    EXPECT_TRUE(loop->isPlaying());

    ZVSound::mute(true);
    EXPECT_TRUE(loop->isPlaying());    // muting stops nothing
    EXPECT_TRUE(loop->pause());
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(loop->resume());      // resuming is playing
    EXPECT_FALSE(loop->isPlaying());
    ZVSound::mute(false);
    EXPECT_TRUE(loop->resume());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->stop());
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(backend->played().size(), 2);   // the loop and its resumption
}

}  // namespace

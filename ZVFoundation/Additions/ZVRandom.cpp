#include <ZVFoundation/Additions/ZVRandom.h>

#include <QDateTime>

#include <cstdlib>

namespace {

struct ThreadGenerator {
    std::uint32_t word = 0;
    bool seeded = false;
    // glibc's rand() generator in its reentrant form, so cRand gives exactly the
    // sequence rand() gives after srand(seed), without sharing the process-wide state.
    random_data cState{};
    char cBuffer[128]{};
    bool cReady = false;

    void seedC(std::int32_t seed)
    {
        if (!cReady) {
            initstate_r(1, cBuffer, sizeof cBuffer, &cState);
            cReady = true;
        }
        srandom_r(static_cast<unsigned>(seed), &cState);
    }
};

ThreadGenerator& generator()
{
    thread_local ThreadGenerator state;
    return state;
}

// Seconds since 1 January 2001, the platform's absolute time.
double absoluteTime()
{
    static const qint64 referenceMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - referenceMs) / 1000.0;
}

}  // namespace

void ZVRandom::srand(std::int32_t seed)
{
    ThreadGenerator& g = generator();
    g.word = static_cast<std::uint32_t>(seed);
    g.seeded = true;
    g.seedC(seed);
}

bool ZVRandom::isSeeded()
{
    return generator().seeded;
}

float ZVRandom::randomFloatFrom(float low, float high)
{
    ThreadGenerator& g = generator();
    if (!g.seeded)
        srand(static_cast<std::int32_t>(absoluteTime()));
    g.word = (g.word & 0xFFFFu) * 18000u + (g.word >> 16);
    const float r = float(g.word & 0xFFFFu) * 1.52587890625e-05f;
    const float span = high - low;
    const float scaled = span * r;
    return scaled + low;
}

int ZVRandom::cRand()
{
    ThreadGenerator& g = generator();
    if (!g.cReady)
        g.seedC(1);   // rand() without srand() behaves as after srand(1)
    std::int32_t value = 0;
    random_r(&g.cState, &value);
    return value;
}

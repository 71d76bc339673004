#pragma once

// The reproducible random generator: a 16-bit multiply-with-carry sequence. Hand-drawn
// outlines reseed it with a fixed seed before they draw, so the same shape always gets
// the same outline. Its state is kept per thread: shapes are built on worker threads
// too, and each thread then gets the same sequence for the same seed without races.

#include <cstdint>

class ZVRandom {
public:
    ZVRandom() = delete;

    // Seeds the generator, and the thread's C-library-style generator used by cRand.
    static void srand(std::int32_t seed);

    // A number in [low, high), or (high, low] when low is greater.
    static float randomFloatFrom(float low, float high);

    // The C library's rand() sequence for the last seed, kept per thread like the
    // generator itself. Returns 0 to RAND_MAX.
    static int cRand();

    static bool isSeeded();
};

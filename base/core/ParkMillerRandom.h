#pragma once

#include <cstdint>
#include <utility>

// Park-Miller minimal standard generator (16807, 2^31 - 1) by Schrage's
// method: 32-bit arithmetic, the same sequence on every machine.
class ParkMillerRandom
{
public:
    ParkMillerRandom();                  // seeded from the clock
    explicit ParkMillerRandom(int seed); // seeded from a value

    void reseedFromTime();
    void seed(int value);

    int nextInt(int n);              // 0 .. n - 1
    int nextInRange(int lo, int hi); // lo .. hi - 1
    double nextDouble(double scale); // (0, scale)
    float nextFloat();               // (0, 1]
    std::pair<float, float> nextFloatPair(float sx, float sy);

    int32_t state() const { return m_state; }
    static int32_t step(int32_t s);

private:
    int32_t m_state = 1;
};

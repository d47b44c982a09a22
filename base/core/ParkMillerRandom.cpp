/*
 * Keeps one 32-bit state that every draw advances through step and then scales to the range asked
 * for. Seeding folds the given integer into the valid states 1 to 2147483646, and step stays
 * inside them, so a seed and the number of draws fix the whole sequence.
 */
#include "base/core/ParkMillerRandom.h"

#include <ctime>

#include "base/core/IntRect.h"

namespace {
constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773; // modulus div multiplier
constexpr int32_t kRemainder = 2836;  // modulus mod multiplier
constexpr float kTwoToMinus31 = 1.0f / 2147483648.0f;
} // namespace

int32_t ParkMillerRandom::step(int32_t s)
{
    const int32_t hi = s / kQuotient;
    const int32_t lo = s % kQuotient;
    // Both products fit 32 bits: lo is at most 127772, and 16807 * 127772 = 2147464004. The
    // difference can fall below zero, where adding the modulus once brings it back.
    int32_t t = kMultiplier * lo - kRemainder * hi;
    if (t <= 0)
        t += kModulus;
    return t;
}

ParkMillerRandom::ParkMillerRandom()
{
    reseedFromTime();
}

ParkMillerRandom::ParkMillerRandom(int value)
{
    seed(value);
}

void ParkMillerRandom::seed(int value)
{
    // Zero would map to itself forever, hence the + 1: seed 0 becomes 1 and leaves state 16807.
    const int32_t s = positiveModulo(value, 2147483646) + 1;
    m_state = step(s);
}

void ParkMillerRandom::reseedFromTime()
{
    const int64_t now = int64_t(std::time(nullptr));
    seed(int(int32_t(uint32_t(uint64_t(now) & 0xffffffffu))));
}

int ParkMillerRandom::nextInt(int n)
{
    m_state = step(m_state);
    return n > 0 ? m_state % n : 0; // an empty range has only its start
}

int ParkMillerRandom::nextInRange(int lo, int hi)
{
    m_state = step(m_state);
    return hi > lo ? lo + m_state % (hi - lo) : lo;
}

double ParkMillerRandom::nextDouble(double scale)
{
    m_state = step(m_state);
    return double(m_state) / 2147483647.0 * scale;
}

float ParkMillerRandom::nextFloat()
{
    m_state = step(m_state);
    // The largest states round up to 2^31 as floats, which is how exactly 1.0 can come out.
    return float(m_state) * kTwoToMinus31;
}

std::pair<float, float> ParkMillerRandom::nextFloatPair(float sx, float sy)
{
    const int32_t a = step(m_state);
    const int32_t b = step(a);
    m_state = b;
    return std::make_pair(float(a) * kTwoToMinus31 * sx, float(b) * kTwoToMinus31 * sy);
}

#pragma once

// Rows of red, green and blue for the checks that a kernel running several
// pixels at a time gives the bytes of its pixel-by-pixel form: plain colours,
// greys, near-greys (two equal samples), pixels with one special sample, and
// pixels a check fills in its own way. Samples past the third of a pixel hold
// 5, which no kernel may change.

#include <functional>
#include <random>
#include <vector>

namespace testrows {

// Uniform samples in [lo, hi); own(random, pixel) fills a fifth of the pixels
// when given.
inline std::vector<float> colourRow(int pixels, int step, unsigned seed, float lo, float hi,
                                    const std::vector<float>& specials,
                                    const std::function<void(std::mt19937&, float*)>& own = {})
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(lo, hi);
    std::vector<float> v(size_t(pixels) * size_t(step), 5.0f);
    for (int i = 0; i < pixels; ++i) {
        float* p = v.data() + size_t(i) * size_t(step);
        for (int c = 0; c < 3; ++c)
            p[c] = sample(random);
        switch (random() % 5) {
        case 0: p[1] = p[2] = p[0]; break;
        case 1: p[(random() % 2) + 1] = p[0]; break;
        case 2:
            if (!specials.empty())
                p[random() % 3] = specials[random() % specials.size()];
            break;
        case 3:
            if (own)
                own(random, p);
            break;
        default: break;
        }
    }
    return v;
}

} // namespace testrows

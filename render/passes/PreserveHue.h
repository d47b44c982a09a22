#pragma once

#include <algorithm>

// Rewrites the middle channel of an adjusted pixel (R, G, B) so that it keeps
// its position between the adjusted minimum and maximum channels that it had
// before the adjustment (r, g, b). Greys are left alone. Inline: the tone
// passes call it for every pixel.
inline void preserveHue(float r, float g, float b, float& R, float& G, float& B)
{
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    // Also leaves a pixel alone when a NaN makes the comparison fail.
    if (!(mx > mn))
        return;

    const float before[3] = {r, g, b};
    const float after[3] = {R, G, B};
    // The first channel holding the maximum, and the first other one holding
    // the minimum (both exist: mx and mn are channel values and differ).
    const int maxIndex = r == mx ? 0 : (g == mx ? 1 : 2);
    int minIndex = 0;
    while (minIndex == maxIndex || before[minIndex] != mn)
        ++minIndex;
    const int midIndex = 3 - maxIndex - minIndex;
    const float aMin = after[minIndex];
    const float aMax = after[maxIndex];
    const float v = aMin + (before[midIndex] - mn) / (mx - mn) * (aMax - aMin);
    if (midIndex == 0)
        R = v;
    else if (midIndex == 1)
        G = v;
    else
        B = v;
}

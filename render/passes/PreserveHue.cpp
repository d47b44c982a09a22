#include "render/passes/PreserveHue.h"

#include <algorithm>

void preserveHue(float r, float g, float b, float& R, float& G, float& B)
{
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    // Also leaves a pixel alone when a NaN makes the comparison fail.
    if (!(mx > mn))
        return;

    const float before[3] = {r, g, b};
    float* after[3] = {&R, &G, &B};
    int maxIndex = 0;
    while (before[maxIndex] != mx)
        ++maxIndex;
    int minIndex = -1;
    for (int i = 0; i < 3; ++i) {
        if (i != maxIndex && before[i] == mn) {
            minIndex = i;
            break;
        }
    }
    const int midIndex = 3 - maxIndex - minIndex;
    const float aMin = *after[minIndex];
    const float aMax = *after[maxIndex];
    *after[midIndex] = aMin + (before[midIndex] - mn) / (mx - mn) * (aMax - aMin);
}

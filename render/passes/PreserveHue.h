#pragma once

// Rewrites the middle channel of an adjusted pixel (R, G, B) so that it keeps
// its position between the adjusted minimum and maximum channels that it had
// before the adjustment (r, g, b). Greys are left alone.
void preserveHue(float r, float g, float b, float& R, float& G, float& B);

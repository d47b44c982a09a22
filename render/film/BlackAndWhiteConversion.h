#pragma once

#include <array>

class ProgressRange;
class QString;
class VxImageBuffer;
struct RenderContext;

// Colour work image -> one-channel grey image by hue-band weights and the
// infrared colour-contrast factors; writes the overlap of the two images.
void convertToBlackAndWhite(RenderContext& context, ProgressRange& range, const VxImageBuffer& colour,
                            VxImageBuffer& grey);

// Six numbers separated by single blanks (empty parts read as 0); any other
// count of parts gives all six 0.
std::array<double, 6> parseColorConverterText(const QString& text);

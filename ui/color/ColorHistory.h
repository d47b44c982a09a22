#pragma once

#include "render/film/VxColor.h"

#include <array>
#include <memory>

// The six colours most recently chosen in a colour control, most recent
// first, kept in the preferences group "ColorHistory" under the keys 0-5.
// One instance is shared by every living colour control; each change is
// written at once, so releasing it with the last control loses nothing.
class ColorHistory
{
public:
    static constexpr int kSize = 6;

    // Six default entries, then whatever the preferences hold.
    ColorHistory();

    const VxColor& entry(int index) const;
    // Puts colour in front (no duplicate check) and writes all six entries.
    void add(const VxColor& colour);

    // The shared instance: loaded when the first holder asks, released with
    // the last one.
    static std::shared_ptr<ColorHistory> acquire();

private:
    void save() const;

    std::array<VxColor, kSize> m_entries;
};

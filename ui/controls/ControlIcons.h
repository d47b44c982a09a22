#pragma once

#include <QPixmap>
#include <QString>

// Icons of the controls and panel sections. Each is looked up under its
// resource name first; while the resources do not carry it, a small glyph
// is drawn in its place so that the control is still usable.
namespace ControlIcons {

enum class Glyph { ArrowDown, ArrowLeft, ArrowRight, SwitchOn, SwitchOff, Reset };
enum class Look { Passive, Hover, Disabled };

QPixmap pixmap(const QString& resource, Glyph glyph, Look look);

} // namespace ControlIcons

// The sections Vignette, Overlays, Focus, Grain, IR and Bokeh, the pinned Overall Intensity and the decoration.
#include "ui/window/LumetraWindow.h"

void LumetraWindow::buildVignetteSection() {}
void LumetraWindow::buildOverlaysSection() {}
void LumetraWindow::buildFocusSection() {}
void LumetraWindow::buildGrainSection() {}
void LumetraWindow::buildIRSection() {}
void LumetraWindow::buildBokehSection() {}
void LumetraWindow::buildOverallIntensity() {}
void LumetraWindow::addDecoration() {}

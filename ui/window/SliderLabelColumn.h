#pragma once

// The label column for a group of sliders in rows of the pane's control
// width: the measured column while the labels beside their sliders leave
// each slider a usable length, else 0, which puts every label of the group
// above its slider. A long translation must not run into its slider.
int labelColumnThatFits(int labelColumn, int controlWidth);

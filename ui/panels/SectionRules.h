#pragma once

class QFrame;
class QWidget;
class VxRollUpControl;

// The lines that divide the control pane's sections and the dialogs, and the
// rule for when a section needs one. Kept in one place so every line looks
// alike and every section builder decides alike.

// The theme's thin horizontal line (the style sheet draws it by the name
// "hrLine").
QFrame* makeRuleLine(QWidget* parent = nullptr);

// The line between two consecutive group boxes of a section: a rule line
// with 7 pixels of room below it.
QWidget* makeSeparatorLine();

// True when the section's content ends with a group box (a QGroupBox or a
// preset group) that takes room, so the next box goes below a separator line.
bool endsWithGroupBox(VxRollUpControl* rollUp);

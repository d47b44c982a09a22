#pragma once

#include <QMessageBox>

// A message box centred on its owner's window (on the screen without one)
// at the size it is shown with: the toolkit's own placement guesses a frame
// where the window manager gives none and opens it 40 pixels too high.
// The installer's and the uninstaller's boxes are all of this kind.
class CentredMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    CentredMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
};

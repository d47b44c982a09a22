#pragma once

#include "render/film/VxColor.h"

#include <QColor>
#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class VxColorLuminancePicker;
class VxColorPicker;
class VxColorShower;

// The program's own colour chooser: a field and a strip for the chosen
// dominant component on the left, the value panel with OK and Cancel on the
// right. The pickers and the panel stay in step through signals only; the
// panel owns the current colour. The dominant component is remembered in
// the preference "Color Picker Component Id" when the dialog is accepted.
class VxColorDialog : public QDialog
{
    Q_OBJECT
public:
    VxColorDialog(const VxColor& initial, QWidget* parent);
    VxColorDialog(const VxColor& initial, QWidget* parent, bool showCmykFields);
    ~VxColorDialog() override;

    // Runs the dialog modally. Cancelled: the colour it was opened with, in
    // its own model; accepted after an ink edit: a CMYK colour; otherwise
    // the chosen RGB colour.
    VxColor getColor();
    bool wasCancelled() const { return m_cancelled; }
    // The value getColor() returns once the dialog has ended.
    VxColor result() const;

    VxColorPicker* field() const { return m_field; }
    VxColorLuminancePicker* strip() const { return m_strip; }
    VxColorShower* panel() const { return m_panel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void setVisible(bool visible) override;

signals:
    void colorSelected(QColor color);

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    QDialogButtonBox* m_buttons = nullptr;
    VxColorPicker* m_field = nullptr;
    VxColorLuminancePicker* m_strip = nullptr;
    VxColorShower* m_panel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QColor m_selected;
    bool m_cancelled = false;
};

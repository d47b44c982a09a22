/*
 * Builds the chooser, wires its two pickers to the value panel and turns the outcome into a
 * VxColor. A pick on the strip reaches the field as a dominant value and the panel as a colour.
 * The field's two values go to the strip, which completes the colour and passes it to the panel,
 * and the panel's currentColorChanged leads back to both pickers. done() stores whether the dialog
 * was accepted, and result() reads that.
 */
#include "ui/color/VxColorDialog.h"

#include "ui/color/VxColorLuminancePicker.h"
#include "ui/color/VxColorPicker.h"
#include "ui/color/VxColorShower.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kComponentPreference = "Color Picker Component Id";

} // namespace

VxColorDialog::VxColorDialog(const VxColor& initial, QWidget* parent)
    : VxColorDialog(initial, parent, VxColorShower::cmykFieldsWanted())
{
}

VxColorDialog::VxColorDialog(const VxColor& initial, QWidget* parent, bool showCmykFields)
    : QDialog(parent)
{
    qRegisterMetaType<DominantComponentId>();
    qRegisterMetaType<VxColorComponentValue>();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Select Color"));

    auto* main = new QHBoxLayout(this);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);
    const int s = main->spacing();
    auto* pickers = new QHBoxLayout;
    m_field = new VxColorPicker(this);
    m_field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_strip = new VxColorLuminancePicker(this);
    pickers->addSpacing(s / 2);
    pickers->addWidget(m_field);
    pickers->addSpacing(s / 2);
    pickers->addWidget(m_strip);
    pickers->addStretch();
    main->addLayout(pickers);

    m_panel = new VxColorShower(this, initial, showCmykFields);
    // The order decides which receiver runs first.
    connect(m_strip, &VxColorLuminancePicker::newColor, m_panel, &VxColorShower::setColor);
    connect(m_panel, &VxColorShower::DominantColorComponentChanged, m_field, &VxColorPicker::setDominantColorComponent);
    connect(m_panel, &VxColorShower::DominantColorComponentChanged, m_strip,
            &VxColorLuminancePicker::setDominantColorComponent);
    connect(m_panel, &VxColorShower::currentColorChanged, m_field, &VxColorPicker::setCurrentColor);
    // The strip takes this colour without emitting anything, which keeps the panel's signal from
    // circling back through it.
    connect(m_panel, &VxColorShower::currentColorChanged, m_strip, &VxColorLuminancePicker::setCurrentColor);
    connect(m_strip, &VxColorLuminancePicker::newDominantValue, m_field, &VxColorPicker::setDominantValue);
    connect(m_field, &VxColorPicker::newNonDominantValues, m_strip,
            &VxColorLuminancePicker::setNonDominantComponentValues);
    connect(m_field, &VxColorPicker::needCurrentColor, m_panel, &VxColorShower::currentColorRequested);
    // The strip asks each time its dominant component is set, because its stored values may still
    // belong to the previous one.
    connect(m_strip, &VxColorLuminancePicker::needCurrentColor, m_panel, &VxColorShower::currentColorRequested);

    // A stored number outside the six components is read as brightness, the
    // default, so the field and the strip always have a colour rule.
    const DominantComponentId component =
        dominant::sanitized(QSettings().value(QLatin1String(kComponentPreference), 2).toInt());
    m_panel->checkRadioButton(component);
    m_panel->setDominantComponent(component);
    // The component goes out before the initial colour, because the strip splits a colour by the
    // component it holds at that moment.
    emit m_panel->DominantColorComponentChanged(component);

    auto* right = new QVBoxLayout;
    right->addWidget(m_panel);
    m_buttons = new QDialogButtonBox(this);
    m_cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    m_ok = m_buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(m_buttons);
    main->addLayout(right);

    m_panel->retranslate();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_panel->setVxColor(initial);
    emit m_panel->currentColorChanged(m_panel->currentColor());
}

VxColorDialog::~VxColorDialog() = default;

void VxColorDialog::done(int result)
{
    // The base class hides the dialog and emits finished() first, so slots on that signal run
    // before m_cancelled is set; colorSelected follows once the outcome is stored.
    QDialog::done(result);
    if (result == QDialog::Accepted) {
        m_selected = m_panel->currentColor();
        m_cancelled = false;
        // Written on acceptance alone, so Cancel leaves the remembered component as it was.
        QSettings().setValue(QLatin1String(kComponentPreference), int(m_panel->dominantComponent()));
        emit colorSelected(m_selected);
    } else {
        m_selected = QColor();
        m_cancelled = true;
    }
}

VxColor VxColorDialog::result() const
{
    // Tested first, so a cancelled ink edit still gives back the initial colour.
    if (m_cancelled)
        return m_panel->initialColor();
    if (m_panel->isCmyk()) {
        VxColor cmyk;
        cmyk.setModel(VxColor::CMYK);
        // Inks are rounded to whole numbers: 49.6 becomes 50 and 49.4 becomes 49.
        for (int i = 0; i < 4; ++i)
            cmyk.setComponent(i, int16_t(std::floor(m_panel->cmykValues()[size_t(i)] + 0.5f)));
        return cmyk;
    }
    return VxColor(m_panel->currentColor());
}

VxColor VxColorDialog::getColor()
{
    // The return code is not needed, since done() has recorded the outcome in m_cancelled.
    exec();
    return result();
}

void VxColorDialog::setVisible(bool visible)
{
    // Nothing to do when the dialog is already in the requested state; going on with a repeated
    // show would clear m_selected.
    if (visible == (testAttribute(Qt::WA_WState_ExplicitShowHide) && !testAttribute(Qt::WA_WState_Hidden)))
        return;
    if (visible)
        m_selected = QColor();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    QDialog::setVisible(visible);
}

void VxColorDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_panel->retranslate();
    QWidget::changeEvent(event);
}

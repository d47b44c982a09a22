/*
 * Edits a seed through a button that draws a random one and a field that accepts a typed one. Both
 * paths store the seed before announcing it and finish with one undo step. A typed seed is
 * committed when the field loses the focus and is first compared with the window's current value,
 * so merely visiting the field records nothing.
 */
#include "ui/controls/RandomSeedControl.h"

#include "params/ParameterRegistry.h"
#include "ui/controls/ControlWindow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

RandomSeedControl::RandomSeedControl(int key, int)
    : key(key)
{
    rng.reseedFromTime();
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum, QSizePolicy::DefaultType));
    setToolTip(tr("Controls the random aspect of the filter"));

    button = new QPushButton(tr("Random Seed"));
    edit = new QLineEdit;
    edit->setReadOnly(false);
    // The same limits serve the random draw and the check on commit; the maximum length of 4 fits
    // the upper limit of 9999.
    edit->setValidator(new QIntValidator(minSeed, maxSeed, edit));
    edit->setMaxLength(4);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(QFontMetrics(edit->font()).horizontalAdvance(QString::number(999900)));
    // The focus loss is watched directly because editingFinished is withheld while the validator
    // does not accept the text, such as an empty field.
    edit->installEventFilter(this);

    layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(edit);
    layout->addStretch();

    // The overload without arguments is chosen on purpose: clicked carries a checked flag, which
    // is false here and would reach the int overload as 0, setting the seed to 0 instead of
    // drawing one.
    connect(button, &QPushButton::clicked, this, QOverload<>::of(&RandomSeedControl::OnButtonPressed));
    // The field reads as plain text unless hovered or focused.
    setStyleSheet(QStringLiteral("QLineEdit:!focus:!hover { border: none ; background-color: transparent; }"));
}

void RandomSeedControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    seed = val.toInt();
    edit->setText(QString::number(seed));
}

void RandomSeedControl::OnButtonPressed()
{
    OnButtonPressed(1);
}

void RandomSeedControl::OnButtonPressed(int val)
{
    seed = val ? rng.nextInRange(minSeed, maxSeed) : 0;
    edit->setText(QString::number(seed));
    emit ValueChanged(key, seed);
    emit AddUndoStep();
}

bool RandomSeedControl::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == edit && ev->type() == QEvent::FocusOut)
        OnValueChanged();
    // The event is only observed; the field must still handle its own focus loss.
    return false;
}

void RandomSeedControl::OnValueChanged()
{
    bool ok = false;
    int n = edit->text().toInt(&ok, 10);
    if (!ok)
        n = 0;
    // 0 is let through although it lies below minSeed, and empty text counts as 0. Other numbers
    // outside the range bring the last seed back.
    if ((n < minSeed || n > maxSeed) && n != 0) {
        edit->setText(QString::number(seed));
        return;
    }
    // The window's value decides whether the typed seed is a change; without
    // a window the last shown seed stands in for it.
    int current = seed;
    if (IControlWindow* window = controlWindow()) {
        if (MediaParamsPtr params = window->currentParameters())
            current = params->intValue(key);
    }
    if (n == current)
        return;
    seed = n;
    emit ValueChanged(key, n);
    emit AddUndoStep();
}

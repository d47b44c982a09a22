#include "ui/controls/DoubleMaxValidator.h"

DoubleMaxValidator::DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setLocale(QLocale::c());
    setNotation(QDoubleValidator::StandardNotation);
}

QValidator::State DoubleMaxValidator::validate(QString& text, int& pos) const
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && value > top())
        return Invalid;
    return QDoubleValidator::validate(text, pos);
}

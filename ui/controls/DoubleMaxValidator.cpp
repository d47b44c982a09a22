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
    const State state = QDoubleValidator::validate(text, pos);
    if (state != Invalid)
        return state;
    // Below the bottom, or signed negative in a box whose bottom is 0 or
    // more ("-", "-0" and "-." on the way to -0.5 where 0 is the bottom):
    // typed on, and clamped when committed. The base refuses these by their
    // sign or their count of digits, which would keep the digits typed after
    // the refused key and commit a number never meant ("-150" as 15).
    const bool negative = text.startsWith(QLatin1Char('-'));
    const bool belowBottom = (negative && bottom() >= 0) || (ok && value < bottom());
    return belowBottom && isTypedNumber(text, decimals()) ? Intermediate : Invalid;
}

bool DoubleMaxValidator::isTypedNumber(const QString& text, int decimals)
{
    int i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    int point = -1;
    for (; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('.')) {
            if (point >= 0)
                return false;
            point = i;
        } else if (!text.at(i).isDigit()) {
            return false;
        }
    }
    return point < 0 || text.size() - point - 1 <= decimals;
}

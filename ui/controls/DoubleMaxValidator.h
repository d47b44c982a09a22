#pragma once

#include <QDoubleValidator>

// A real-number validator that refuses, key by key, any text above its top.
// Text below the bottom (a minus sign where 0 is the bottom too) stays
// Intermediate and is clamped when committed, so that typing "-60" in a
// -50..100 box is possible while typing, and "-150" in a 0..100 box commits
// 0 rather than the 15 left by a refused key.
class DoubleMaxValidator : public QDoubleValidator
{
public:
    DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent);
    State validate(QString& text, int& pos) const override;

    // Whether the text is a number on its way: a sign, digits and at most
    // one point with no more than `decimals` digits after it.
    static bool isTypedNumber(const QString& text, int decimals);
};

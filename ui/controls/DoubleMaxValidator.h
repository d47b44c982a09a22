#pragma once

#include <QDoubleValidator>

// A real-number validator that refuses, key by key, any text above its top.
// Text below the bottom stays Intermediate and is clamped when committed, so
// that typing "-60" in a -50..100 box is possible while typing.
class DoubleMaxValidator : public QDoubleValidator
{
public:
    DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent);
    State validate(QString& text, int& pos) const override;
};

#pragma once

#include <QByteArray>
#include <QString>

// The version list the installer shows (Alt+B): one "<name> version a.b.c.d"
// line per bill-of-materials line "<name>:<MS> <LS>" that ends with a line
// feed; a negative number stands for its two's-complement bit pattern.
QString FormatBillOfMaterials(const QByteArray& bom);

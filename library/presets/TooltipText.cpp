#include "library/presets/TooltipText.h"

#include <QStringList>

QString wrapToolTipText(const QString& text)
{
    QString source = text;
    // Every paragraph break then ends a word, so the next paragraph starts
    // its line without a blank.
    source.replace(QStringLiteral("\n\n"), QStringLiteral("\n\n "));
    if (source.size() < 40)
        return source;
    const QStringList words = source.split(QLatin1Char(' '));
    QString result;
    int lineStart = 0;
    for (const QString& word : words) {
        result += word;
        if (word.contains(QLatin1Char('\n')))
            lineStart = result.size();
        else
            result += QLatin1Char(' ');
        if (result.size() - lineStart > 40) {
            result += QLatin1Char('\n');
            lineStart = result.size();
        }
    }
    return result;
}

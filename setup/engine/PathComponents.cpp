/*
 * Splits path text at either slash into names and joins them with "/" again; two flags remember
 * the leading separators of the first text, which the names alone would lose.
 */
#include "setup/engine/PathComponents.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

PathComponents PathComponents::Assign(const QString& text)
{
    m_components.clear();
    m_absolute = false;
    m_unc = false;
    Append(text);
    return *this;
}

void PathComponents::Append(const QString& text)
{
    if (text.isEmpty())
        return;
    int start = 0;
    while (start < text.size() && isSeparator(text.at(start)))
        ++start;
    // Leading separators count only while nothing has been stored: "//srv/a" sets both flags, "/a"
    // and "///a" only the absolute one. Appending "/b" to "/a" changes neither flag and gives
    // "/a/b", so an appended piece cannot replace the base by starting with a separator.
    if (m_components.isEmpty() && !m_absolute && start > 0) {
        m_absolute = true;
        m_unc = start == 2;
    }
    while (start < text.size()) {
        int end = start;
        while (end < text.size() && !isSeparator(text.at(end)))
            ++end;
        m_components.append(text.mid(start, end - start));
        start = end;
        while (start < text.size() && isSeparator(text.at(start)))
            ++start;
    }
}

void PathComponents::RemoveLast()
{
    if (!m_components.isEmpty())
        m_components.removeLast();
}

QString PathComponents::Last() const
{
    return m_components.isEmpty() ? QString() : m_components.last();
}

QString PathComponents::ToString() const
{
    const QString joined = m_components.join(QLatin1Char('/'));
    if (m_unc)
        return QStringLiteral("//") + joined;
    if (m_absolute)
        return QLatin1Char('/') + joined;
    return joined;
}

bool PathComponents::hasDotComponent() const
{
    for (const QString& c : m_components) {
        if (c == QLatin1String(".") || c == QLatin1String(".."))
            return true;
    }
    return false;
}

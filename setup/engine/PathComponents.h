#pragma once

#include <QString>
#include <QStringList>

// A path split at "/" and "\" into names. An absolute path keeps its leading
// "/" (and a network path its "//") when joined again, so absolute paths stay
// absolute; runs of separators count as one.
class PathComponents
{
public:
    PathComponents() = default;
    explicit PathComponents(const QString& text) { Append(text); }

    PathComponents Assign(const QString& text);
    void Append(const QString& text);
    void RemoveLast();
    QString Last() const;
    QString ToString() const;
    QByteArray ToUtf8String() const { return ToString().toUtf8(); }

    const QStringList& components() const { return m_components; }
    bool isAbsolute() const { return m_absolute; }
    bool isUnc() const { return m_unc; }
    // True when a component is "." or "..": such a path may leave the
    // folder it seems to lie in.
    bool hasDotComponent() const;

private:
    QStringList m_components;
    bool m_absolute = false;
    bool m_unc = false;
};

#include "params/ParameterRegistry.h"

#include "params/FourCharCode.h"

ParameterRegistry& ParameterRegistry::instance()
{
    static ParameterRegistry registry;
    return registry;
}

void ParameterRegistry::registerParameter(int keyid, int type, const QVariant& defaultValue, const QString& name,
                                          int mode, bool saved)
{
    ParameterInfo& info = m_table[keyid];
    info.type = type;
    info.defaultValue = defaultValue;
    info.name = name;
    m_members[mode].insert(keyid);
    // A later "saved" registration never lifts an earlier "not saved" one.
    if (!saved)
        m_unsaved[mode].insert(keyid);
}

int ParameterRegistry::type(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it == m_table.end() ? 0 : it->second.type;
}

QVariant ParameterRegistry::defaultValue(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it == m_table.end() ? QVariant() : it->second.defaultValue;
}

QString ParameterRegistry::name(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it == m_table.end() ? QString() : it->second.name;
}

bool ParameterRegistry::isRegistered(int keyid) const
{
    return m_table.find(keyid) != m_table.end();
}

bool ParameterRegistry::groupContains(const Groups& groups, int mode, int keyid, bool* groupExists)
{
    const auto it = groups.find(mode);
    if (groupExists)
        *groupExists = it != groups.end();
    return it != groups.end() && it->second.count(keyid) != 0;
}

bool ParameterRegistry::isSaved(int keyid) const
{
    for (const auto& group : m_unsaved) {
        if (group.second.count(keyid) != 0)
            return false;
    }
    return true;
}

bool ParameterRegistry::isSavedInMode(int keyid, int mode) const
{
    if (groupContains(m_unsaved, mode, keyid))
        return false;
    if (groupContains(m_unsaved, kModeAllFilters, keyid))
        return false;
    if (groupContains(m_members, kModeAllFilters, keyid))
        return true;
    if (groupContains(m_unsaved, kModeBase, keyid))
        return false;
    if (groupContains(m_members, kModeBase, keyid))
        return true;
    bool modeGroupExists = false;
    const bool member = groupContains(m_members, mode, keyid, &modeGroupExists);
    if (modeGroupExists)
        return member;
    return true;
}

/*
 * Keeps one entry per parameter key and, for each mode, the set of keys that belong to it and the
 * set left out of saving. Registration fills these tables; setRange then adds a range to an entry
 * that already exists, so registration has to come first. Look-ups use find, which never inserts,
 * and an unknown key gets a neutral answer instead of an error. The saving queries read only the
 * two mode tables, not the entry itself.
 */
#include "params/ParameterRegistry.h"

#include "params/FourCharCode.h"
#include "params/MediaParams.h"

#include <algorithm>
#include <cmath>

ParameterRegistry& ParameterRegistry::instance()
{
    static ParameterRegistry registry;
    return registry;
}

// Registering a key again, say for a second mode, replaces its type, default and name for all
// modes but keeps its range and its earlier memberships.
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

// An unregistered key is ignored. The minimum must not exceed the maximum, because std::clamp in
// valueInRange has no defined result otherwise.
void ParameterRegistry::setRange(int keyid, double minimum, double maximum, bool held)
{
    const auto it = m_table.find(keyid);
    if (it == m_table.end())
        return;
    it->second.ranged = true;
    it->second.held = held;
    it->second.minimum = minimum;
    it->second.maximum = maximum;
}

bool ParameterRegistry::isHeld(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it != m_table.end() && it->second.ranged && it->second.held;
}

bool ParameterRegistry::hasRange(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it != m_table.end() && it->second.ranged;
}

double ParameterRegistry::minimum(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it == m_table.end() || !it->second.ranged ? 0.0 : it->second.minimum;
}

double ParameterRegistry::maximum(int keyid) const
{
    const auto it = m_table.find(keyid);
    return it == m_table.end() || !it->second.ranged ? 0.0 : it->second.maximum;
}

double ParameterRegistry::valueInRange(const MediaParams& set, int keyid) const
{
    const auto it = m_table.find(keyid);
    const bool isInt = it != m_table.end() && it->second.type == QMetaType::Int;
    double value = isInt ? double(set.intValue(keyid)) : set.doubleValue(keyid);
    if (it == m_table.end() || !it->second.ranged || !it->second.held)
        return value;
    const ParameterInfo& info = it->second;
    // A finite 1e300 would become an infinite float further on and black
    // out the picture; no slider can set a value beyond its range.
    if (!std::isfinite(value))
        value = info.defaultValue.toDouble();
    // With a held range of 0 to 100 and a default of 50, 250 gives 100, -3 gives 0 and NaN gives
    // 50.
    return std::clamp(value, info.minimum, info.maximum);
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

// One mode that leaves the key out is enough for false, whatever the other modes say.
bool ParameterRegistry::isSaved(int keyid) const
{
    for (const auto& group : m_unsaved) {
        if (group.second.count(keyid) != 0)
            return false;
    }
    return true;
}

// The first rule that matches decides. Unsaved sets are asked before member sets because an
// unsaved key is in both, and the all-filters rules outrank the base ones.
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
    // A mode with registered keys saves only those; a mode without any saves the key.
    if (modeGroupExists)
        return member;
    return true;
}

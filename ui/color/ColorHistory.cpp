/*
 * Loads, shifts and saves a fixed row of colours in the settings. Callers of acquire() get the
 * same object while one of them holds it, so a colour added by one is seen by the others.
 */
#include "ui/color/ColorHistory.h"

#include "app/shell/Preferences.h"

#include <QSettings>

#include <algorithm>

ColorHistory::ColorHistory()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupColorHistory));
    for (int i = 0; i < kSize; ++i)
        m_entries[size_t(i)].fromString(settings.value(QString::number(i), QString()).toString());
    settings.endGroup();
}

const VxColor& ColorHistory::entry(int index) const
{
    // Out-of-range indexes are pulled in: -1 gives entry 0 and 9 gives entry 5.
    return m_entries[size_t(std::clamp(index, 0, kSize - 1))];
}

void ColorHistory::add(const VxColor& colour)
{
    // Shifts from the back so that no entry is overwritten before it has moved; the last one drops
    // out.
    std::move_backward(m_entries.begin(), m_entries.end() - 1, m_entries.end());
    m_entries[0] = colour;
    save();
}

void ColorHistory::save() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupColorHistory));
    for (int i = 0; i < kSize; ++i)
        settings.setValue(QString::number(i), m_entries[size_t(i)].toString());
    settings.endGroup();
}

std::shared_ptr<ColorHistory> ColorHistory::acquire()
{
    // Weak, so the history lives exactly as long as some control holds it
    // and the next control after that reads the preferences again.
    static std::weak_ptr<ColorHistory> shared;
    std::shared_ptr<ColorHistory> history = shared.lock();
    if (!history) {
        history = std::make_shared<ColorHistory>();
        shared = history;
    }
    return history;
}

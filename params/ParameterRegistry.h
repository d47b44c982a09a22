#pragma once

#include <map>
#include <unordered_set>

#include <QString>
#include <QVariant>

class MediaParams;

// One registered parameter.
struct ParameterInfo
{
    int type = 0;          // Qt variant type number: 1 bool, 2 int, 6 double, 8 language map, 10 text
    QVariant defaultValue; // what a set reads when it lacks the key
    QString name;          // English display name, never translated here
    // The range of the parameter's slider, for the numbers that have one.
    bool ranged = false;
    double minimum = 0.0;
    double maximum = 0.0;
    // Whether the render holds the value to the range (valueInRange clamps
    // it); a range that is not held serves the slider alone.
    bool held = false;
};

// The process-wide table of every parameter the filter module knows. It is
// filled once while the module is created and only read afterwards, from the
// GUI thread and the render workers at once: every look-up is a pure read of
// standard containers (no detach, no insertion), so no lock is needed.
class ParameterRegistry
{
public:
    using Table = std::map<int, ParameterInfo>;
    using KeySet = std::unordered_set<int>;
    using Groups = std::map<int, KeySet>;

    // Only instance() is used by the program; tests build private registries.
    ParameterRegistry() = default;
    ParameterRegistry(const ParameterRegistry&) = delete;
    ParameterRegistry& operator=(const ParameterRegistry&) = delete;

    static ParameterRegistry& instance();

    void registerParameter(int keyid, int type, const QVariant& defaultValue, const QString& name, int mode,
                           bool saved);

    int type(int keyid) const;
    QVariant defaultValue(int keyid) const;
    QString name(int keyid) const;
    bool isRegistered(int keyid) const;
    const Table& parameters() const { return m_table; }

    // Gives a registered int or double parameter the range of its slider;
    // the render and the panel both take it from here.
    void setRange(int keyid, double minimum, double maximum, bool held = true);
    bool hasRange(int keyid) const;
    bool isHeld(int keyid) const;
    // The range's ends; 0 for a key without a range.
    double minimum(int keyid) const;
    double maximum(int keyid) const;
    // The one way a held parameter is read: the set's value (int or
    // double, as its type is) brought into the range, so that a document's
    // value beyond the slider acts as the slider's end, and a NaN or
    // infinite double reads as the default. A key without a range, or whose
    // range is not held, reads as the set gives it.
    double valueInRange(const MediaParams& set, int keyid) const;

    bool isSaved(int keyid) const;
    bool isSavedInMode(int keyid, int mode) const;

    // Read-only views for dumps and tests.
    const Groups& unsavedGroups() const { return m_unsaved; }
    const Groups& memberGroups() const { return m_members; }

private:
    static bool groupContains(const Groups& groups, int mode, int keyid, bool* groupExists = nullptr);

    // Declared in this order so that they are destroyed in reverse.
    Table m_table;
    Groups m_unsaved;
    Groups m_members;
};

// A ranged parameter of the set as the program reads it: the registry's
// valueInRange, short for the passes and panels that read many.
inline double valueInRange(const MediaParams& set, int keyid)
{
    return ParameterRegistry::instance().valueInRange(set, keyid);
}

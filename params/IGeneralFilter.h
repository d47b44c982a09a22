#pragma once

#include <cstdint>
#include <utility>

#include <QObject>
#include <QString>

// The filter module as the application sees it. A module is deleted only
// through destroyGeneralFilter(), never through this interface.
class IGeneralFilter
{
public:
    virtual QString filterName() const = 0;
    virtual QString uniqueName() const = 0;
    virtual QString currentSettingName() const = 0;
    virtual QString factorySettingsFolder() const = 0;
    virtual QString userSettingsFolder() const = 0;
    virtual int reservedA() const = 0;
    virtual int reservedE() const = 0;
    virtual bool allowCmykEntry() const = 0;
    virtual int reservedF() const = 0;
    virtual std::pair<int32_t, int32_t> reservedPair() const = 0;
    virtual int reservedC() const = 0;
    virtual int reservedB() const = 0;
    virtual int newLayerKind() const = 0;

protected:
    ~IGeneralFilter() = default;
};

Q_DECLARE_INTERFACE(IGeneralFilter, "IGeneralFilter")

IGeneralFilter* createGeneralFilter(int filterIndex);
void destroyGeneralFilter(IGeneralFilter* module);

#pragma once

#include <cstdint>
#include <utility>

#include <QString>
#include <QStringList>

#include "params/MediaParams.h"

struct ProductPipelineSeed;

// Base class of a filter module: names, setting metadata, parameter
// registration, default sets, reading of older setting documents, preset
// folders and the reduction of a set to what its filter mode keeps.
//
// A filter-mode argument is the FiMO value of the set the caller works on
// ('l4cf' or 'l4bw'), or -1 when it has none; the base ignores it.
// The virtual operations keep the order in which callers expect them.
class Filter
{
public:
    Filter();
    virtual ~Filter();

    virtual int reservedA() const { return 0; }
    virtual int reservedB() const { return 0; }
    virtual int reservedC() const { return 0; }
    virtual int reservedD() const { return 0; }
    virtual int reservedE() const { return 0; }
    virtual bool allowCmykEntry() const { return true; }
    virtual int reservedF() const { return 1; }
    virtual int reservedG() const { return 1; }
    virtual int reservedH() const { return 0; }
    virtual int reservedI() const { return 0; }
    virtual MediaParams& params(int filterMode);
    virtual void setSettingCategory(const QString& text, int filterMode);
    virtual void setSettingName(const QString& text, int filterMode);
    virtual void setModified(bool modified, int filterMode);
    virtual void setUserSetting(bool userSetting, int filterMode);
    virtual QString localizedCategory(const MediaParams& set, int filterMode) const;
    virtual QString localizedName(const MediaParams& set, int filterMode) const;
    virtual bool isModified(const MediaParams& set, int filterMode) const;
    virtual bool isUserSetting(const MediaParams& set, int filterMode) const;
    virtual QString displayName(const QString& separator, const MediaParams& set) const;
    virtual QString currentSettingDisplayName(const QString& separator) const;
    virtual int reservedJ() const { return 1; }
    virtual int reservedK() const { return 3; }
    virtual int newLayerKind(int filterMode, const MediaParams& set) const;
    virtual bool registersIntensity() const { return false; }
    virtual std::pair<int32_t, int32_t> reservedPair() const { return {0, 0}; }
    virtual void copyDefaults(MediaParams& set) const;
    virtual int reservedL() const { return 0; }
    virtual const char* uniqueName() const = 0;
    virtual QString settingDisplayName(const MediaParams& set) const;
    virtual void registerParameters() = 0;
    virtual QString filterName() const = 0;
    virtual QString modeFolderName(int filterMode) const;
    virtual ProductPipelineSeed* renderPipeline() = 0;
    virtual bool readSettingXml(const QString& document, const QString& filterName, MediaParams& set, QString& errors);
    virtual bool importSettingXml(const QString& document, const QString& filterName, MediaParams& set,
                                  QString& errors);
    virtual void markUpgraded(MediaParams& set, const QString& filterName) const;
    virtual QStringList previousVersionSettingsFolders(const QString& name) const = 0;
    virtual QStringList compatibleFilterNames() const;
    virtual QStringList presetFolders() const;
    virtual int reservedM() const { return 0; }
    virtual int reservedN() const = 0;
    virtual QString filterModeName(int filterMode) const;
    virtual void mergeParams(MediaParams& set) const;
    virtual void renameLegacyCategory(QString& text) const = 0;

    void registerBaseParameters();

    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }

private:
    MediaParams m_params;
    int m_filterIndex = 0;
};

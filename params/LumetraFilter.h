#pragma once

#include <memory>

#include "params/Filter.h"
#include "params/ProductPipelineSeed.h"

// The product's filter: its parameter table, names, setting metadata of its
// own set, preset folders and the steps of importing settings of the
// previous major version.
class LumetraFilter : public Filter
{
public:
    LumetraFilter();
    ~LumetraFilter() override;

    void setSettingCategory(const QString& text, int filterMode) override;
    void setSettingName(const QString& text, int filterMode) override;
    void setModified(bool modified, int filterMode) override;
    void setUserSetting(bool userSetting, int filterMode) override;
    int newLayerKind(int filterMode, const MediaParams& set) const override;
    void copyDefaults(MediaParams& set) const override;
    const char* uniqueName() const override;
    void registerParameters() override;
    QString filterName() const override;
    QString modeFolderName(int filterMode) const override;
    ProductPipelineSeed* renderPipeline() override;
    bool readSettingXml(const QString& document, const QString& filterName, MediaParams& set, QString& errors) override;
    bool importSettingXml(const QString& document, const QString& filterName, MediaParams& set,
                          QString& errors) override;
    void markUpgraded(MediaParams& set, const QString& filterName) const override;
    QStringList previousVersionSettingsFolders(const QString& name) const override;
    QStringList compatibleFilterNames() const override;
    QStringList presetFolders() const override;
    int reservedN() const override;
    QString filterModeName(int filterMode) const override;
    void renameLegacyCategory(QString& text) const override;

    // Getters of the own set's setting metadata.
    virtual QString settingCategory(int filterMode);
    virtual QString settingName(int filterMode);
    using Filter::isModified;
    virtual bool isModified(int filterMode);
    using Filter::isUserSetting;
    virtual bool isUserSetting(int filterMode);

    // Registers the product's table alone (the first step of registerParameters).
    static void registerProductTable();

private:
    // The pipeline's seed fields in place of the pipeline itself, which each
    // render builds for itself (see ProductPipelineSeed.h).
    ProductPipelineSeed m_pipeline;
};

std::shared_ptr<Filter> createLumetraFilter(int filterIndex);

#pragma once

#include <memory>

#include <QObject>

#include "params/Filter.h"
#include "params/IGeneralFilter.h"

// The filter module: owns the product filter and presents it to the
// application. One exists per process, between createGeneralFilter() and
// destroyGeneralFilter(); GeneralFilter::current points at it meanwhile.
class GeneralFilter : public QObject, public IGeneralFilter
{
    Q_OBJECT
    Q_INTERFACES(IGeneralFilter)

public:
    GeneralFilter();
    ~GeneralFilter() override;

    QString filterName() const override;
    QString uniqueName() const override;
    QString currentSettingName() const override;
    QString factorySettingsFolder() const override;
    QString userSettingsFolder() const override;
    int reservedA() const override;
    int reservedE() const override;
    bool allowCmykEntry() const override;
    int reservedF() const override;
    std::pair<int32_t, int32_t> reservedPair() const override;
    int reservedC() const override;
    int reservedB() const override;
    int newLayerKind() const override;

    std::shared_ptr<Filter> filter() const { return m_filter; }
    bool hasUnsavedChanges() const;
    // Whether a photograph's set holds an edit not saved yet. A photograph
    // never edited holds an empty set, which has nothing unsaved whatever
    // the registry's default of the mark says.
    static bool holdsUnsavedChanges(const MediaParams& set);
    // The data folder under another root, created when missing.
    QString filterFolder(const QString& root) const;
    static QString folderName();
    // The installed factory data folder, without a module: LUMETRA_FACTORY_DIR
    // or the product folder under the installation's data root; empty when
    // it is missing.
    static QString factoryDataFolder();
    // The factory folder that LUMETRA_FACTORY_DIR names (tests and runs from
    // the build tree), absolute and clean; empty when it is not set.
    static QString factoryDataOverride();

    // Written only at creation and destruction, on the GUI thread, while no
    // worker runs; read from any thread in between.
    static GeneralFilter* current;

private:
    friend IGeneralFilter* createGeneralFilter(int filterIndex);
    friend void destroyGeneralFilter(IGeneralFilter* module);

    std::shared_ptr<Filter> m_filter;
};

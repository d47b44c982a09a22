#pragma once

#include "base/core/ParkMillerRandom.h"
#include "render/overlay/SingleLayer.h"
#include "ui/controls/ParameterControl.h"

#include <QList>

class DoubleSliderControl;
class IntSliderControl;
class ITextureBrowserWindow;
class QGroupBox;
class QPushButton;
class TextureSwitchControl;

// The overlay panel: the border, light effect and texture layers with their
// chooser slots, flips, invert, zoom and opacity, and the protection of a
// point of the image from textures and light effects. Every layer is
// reported as its whole layer text.
class TextureBrowser : public ParameterControl
{
    Q_OBJECT
public:
    explicit TextureBrowser(ITextureBrowserWindow* window);
    ~TextureBrowser() override;

    QVector<int> GetKeys() const override;

    void applyLayer(int key, bool addUndo);
    void applyTextureConfig(int key, const QString& text);

    // True only while a random button's handling runs.
    bool randomPickInProgress() const { return randomApplying; }
    // During a random pick: the layer being picked and its text as built
    // from the chosen texture; key 0 and an empty text otherwise.
    void pendingLayerConfig(int& key, QString& text) const;

    // The three layers in the order of the panel: border, light effect, texture.
    enum LayerIndex { BorderIndex = 0, LeakIndex = 1, TextureIndex = 2 };
    struct LayerUi
    {
        int key = 0;
        SingleLayer layer;
        QString saved;
        double zoom = 1.0;
        int opacity = 100;
        QGroupBox* group = nullptr;
        TextureSwitchControl* slot = nullptr;
        QPushButton* randomButton = nullptr;
        QPushButton* hFlipButton = nullptr;
        QPushButton* vFlipButton = nullptr;
        QPushButton* invertButton = nullptr;
        DoubleSliderControl* zoomSlider = nullptr;
        IntSliderControl* opacitySlider = nullptr;
    };
    const LayerUi& layerUi(LayerIndex index) const { return layers[index]; }
    IntSliderControl* protectSlider() const { return protectControl; }
    ParameterControl* protectLocationControl() const { return placeControl; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int key, QVariant value) override;

    void onTextureSelected(int key, const QString& configStr, bool addUndo);
    void onSaveCurrentState(int key);
    void onRestoreConfig(int key);
    void onTexturePreview(int key, QString params);
    void onLibraryChanged(int key);

    void borderRandomClicked();
    void llRandomClicked();
    void dsRandomClicked();
    void borderVOrientationClicked();
    void borderHOrientationClicked();
    void dsVOrientationClicked();
    void dsHOrientationClicked();
    void leakVOrientationClicked();
    void leakHOrientationClicked();
    void borderInvertClicked();
    void dsInvertClicked();

    void onBorderEnableChecked(bool checked);
    void onDSEnableChecked(bool checked);
    void onLLEnableChecked(bool checked);

    void borderZoomChanged(int key, QVariant val);
    void zoomLLChanged(int key, QVariant val);
    void opacLLChanged(int key, QVariant val);
    void zoomDSChanged(int key, QVariant val);
    void opacDSChanged(int key, QVariant val);
    void protectValueChanged(int key, QVariant val);
    void placeCenterSet(int key, QVariant val);
    void onUndoStep();

private:
    void buildUi();
    void buildLayerGroup(LayerIndex index, const QString& title, const QString& slotToolTip, const QString& textureType,
                         const QString& randomToolTip, int labelWidth);
    LayerUi* layerFor(int key);
    void showConfig(LayerUi& ui, const QString& text, bool report);
    bool textureListed(const LayerUi& ui, const QString& name) const;
    void setLayerWidgetsEnabled(LayerUi& ui, bool enabled);
    void updateProtectEnabled();
    void setEnabledChecked(LayerUi& ui, bool checked, const char* enabledEvent, const char* disabledEvent);
    void toggleFlag(LayerUi& ui, bool SingleLayer::*flag, const char* event);
    void randomPick(LayerUi& ui, const char* event);
    void zoomChanged(LayerUi& ui, const QVariant& val);
    void opacityChanged(LayerUi& ui, const QVariant& val);

    ITextureBrowserWindow* window;
    LayerUi layers[3];
    IntSliderControl* protectControl = nullptr;
    ParameterControl* placeControl = nullptr;
    ParkMillerRandom rng;
    bool randomApplying = false;
    int randomKey = 0;
    bool suppressUndo = false;
};

#pragma once

#include "ui/controls/ParameterControl.h"
#include "ui/textures/TextureDef.h"

#include <QStringList>

class QLabel;
class TextureSwitchPopup;

// The tile of one overlay layer: the current texture's thumbnail and name;
// a press drops down the layer's chooser. Everything the chooser reports is
// passed on with the layer's key.
class TextureSwitchControl : public ParameterControl
{
    Q_OBJECT
public:
    TextureSwitchControl(int layerKey, const QString& toolTip, const QString& textureType);
    ~TextureSwitchControl() override;

    QVector<int> GetKeys() const override { return {m_layerKey}; }

    // Shows the listed texture whose image file name is that of path, without
    // a signal; false when none is listed.
    bool selectTextureByPath(const QString& path);
    void applyTexture(const TextureDefPtr& def);
    TextureDefPtr randomSimilarTexture();

    TextureSwitchPopup* popup() const { return m_popup; }
    TextureDefPtr shownTexture() const { return m_shown; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* captionLabel() const { return m_captionLabel; }
    QLabel* handleLabel() const { return m_handleLabel; }
    QWidget* slotButton() const { return m_slotButton; }

signals:
    void AddUndoStep();
    void TextureSelected(int key, const QString& configStr, bool addUndo);
    void saveCurrentState(int key);
    void restoreConfig(int key);
    void categoriesUpdated(int key, QStringList cats);
    void texturePreview(int key, QString params);
    // The chooser rescanned its textures (after an import, edit or delete).
    void libraryChanged(int key);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void OnChangeTextureClicked();
    void OnTextureSelected(TextureDefPtr def, bool addUndo);
    void onPopupOpen();
    void onPopupClosed(bool chosen);
    void onCategoriesUpdated(QStringList cats);
    void onTexturePreview(int key, QString params);
    void onRestoreConfig(int key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showTexture(const TextureDefPtr& def);
    void showNothing();

    int m_layerKey;
    QString m_textureType;
    QWidget* m_slotButton = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_captionLabel = nullptr;
    QLabel* m_handleLabel = nullptr;
    TextureSwitchPopup* m_popup = nullptr;
    TextureDefPtr m_shown;
};

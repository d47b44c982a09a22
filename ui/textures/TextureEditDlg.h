#pragma once

#include "ui/textures/TextureDef.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class VxImageBuffer;

// Imports an image file as a new user texture of one layer type, or edits
// the name, category, blend mode and auto-rotation of a user texture. While
// open it previews the layer it would make; an imported file is previewed
// under a preview-only texture name that ends with the dialog.
class TextureEditDlg : public QDialog
{
    Q_OBJECT
public:
    TextureEditDlg(QWidget* parent, int layerKey, const QStringList& categories, bool editMode, TextureDefPtr texture);
    ~TextureEditDlg() override;

    // Import: the new texture after OK, else null. Edit: the edited texture.
    TextureDefPtr texture() const { return m_texture; }

    // Reads the file as the texture to import and fills the fields; false
    // (after telling the user) when it cannot be read.
    bool chooseFile(const QString& path);

    QLineEdit* fileEdit() const { return m_fileEdit; }
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QComboBox* categoryList() const { return m_categoryList; }
    QComboBox* blendList() const { return m_blendList; }
    QCheckBox* autoRotateBox() const { return m_autoRotate; }
    QPushButton* okButton() const { return m_okButton; }
    QWidget* warningStrip() const { return m_warningStrip; }

signals:
    void texturePreview(int key, QString params);

public slots:
    void btnBrowseClicked();
    void blendChanged(int blend);
    void OnOKClicked(bool state = false);
    void OnCancelClicked(bool state = false);
    void OnNameCatFileChanged(const QString& text = QString());
    void onResizeChanged(int state);
    void onLearnMore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillBlendModes();
    void emitPreview();
    QString previewName();
    int currentBlendValue() const;

    std::shared_ptr<VxImageBuffer> m_previewBuffer;
    QString m_chosenFile;
    TextureDefPtr m_texture;
    int m_layerKey = 0;
    int m_blendIndex = 0;
    QStringList m_categories;
    bool m_editMode = false;
    // The preview-only name of the chosen file, and the file it stands for.
    QString m_previewName;
    QString m_previewFile;
    bool m_browseStarted = false;

    QGridLayout* m_grid = nullptr;
    QLabel* m_warningLabel = nullptr;
    QWidget* m_warningStrip = nullptr;
    QLabel* m_previewLabel = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_categoryList = nullptr;
    QComboBox* m_blendList = nullptr;
    QPushButton* m_browseButton = nullptr;
    QCheckBox* m_autoRotate = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

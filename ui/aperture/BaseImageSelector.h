#pragma once

#include "base/core/SingleChannelImage.h"
#include "ui/controls/ParameterControl.h"

#include <QSize>
#include <QTimer>

#include <memory>

class QDialog;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// Picks one id out of a list of ids that each have a preview image: the
// chosen one's preview on a button, arrows that step through the list and,
// on a click of the preview, a dialog with every preview.
class BaseImageSelector : public ParameterControl
{
    Q_OBJECT
public:
    BaseImageSelector(int key, QString label, QString toolTip, QSize imageSize, QWidget* extra);
    ~BaseImageSelector() override;

    QVector<int> GetKeys() const override { return {key}; }

    virtual std::shared_ptr<SingleChannelImage<float>> imageFor(QString id) = 0;
    virtual QString shortName(QString id) = 0;
    virtual bool queryFlag() = 0;
    virtual std::shared_ptr<VxImageBuffer> auxiliaryImage(QString id) = 0;
    virtual QString title() = 0;
    virtual QString displayName(QString id) = 0;
    virtual QStringList allImages() { return imageList(); }
    virtual QStringList imageList() { return QStringList(); }

    // A preview as an icon: white where the image is 1, clear where it is 0.
    static QImage previewImage(const SingleChannelImage<float>& image);

    QString currentImageId() const { return currentId; }
    QPushButton* previewButton() const { return imageButton; }
    QToolButton* previousArrow() const { return previousButton; }
    QToolButton* nextArrow() const { return nextButton; }
    QLabel* displayNameLabel() const { return nameLabel; }
    QDialog* shapesDialog() const { return dialog.get(); }
    bool isRefreshPending() const { return refreshTimer.isActive(); }

signals:
    void AddUndoStep();
    void ImageSelected(QString ID);

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void SelectImage(QString ID, bool emitUndo);
    void SelectImage(QString ID) { SelectImage(ID, true); }
    void MoveToNext();
    void MoveToPrevious();
    void ShowAll();
    void RefreshImage();
    void SelectionChangedOnList(QListWidgetItem* item);

private:
    QIcon iconFor(const QString& id);

    int key;
    QString currentId;
    QSize imageSize;
    QLabel* nameLabel = nullptr;
    QPushButton* imageButton = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* nextButton = nullptr;
    QTimer refreshTimer;
    std::shared_ptr<QDialog> dialog;
};

// True for the ids of the built-in aperture kernels ("Internal&...").
bool isInternalKernelId(const QString& id);

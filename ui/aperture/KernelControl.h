#pragma once

#include "ui/aperture/BaseImageSelector.h"

// The aperture shape selector of the bokeh panel: the eleven built-in
// kernels, each previewed by the lens blur's own kernel drawing at the
// registered defaults, so the previews never change with the settings.
class KernelControl : public BaseImageSelector
{
    Q_OBJECT
public:
    KernelControl(int key, QString label, QString toolTip, QSize imageSize, QWidget* extra);
    ~KernelControl() override;

    std::shared_ptr<SingleChannelImage<float>> imageFor(QString id) override;
    QString shortName(QString id) override;
    bool queryFlag() override { return true; }
    std::shared_ptr<VxImageBuffer> auxiliaryImage(QString) override { return nullptr; }
    QString title() override { return QStringLiteral("Kernel Shapes"); }
    QString displayName(QString id) override;
    QStringList imageList() override;

    // The built-in kernel ids in list order.
    static const QStringList& builtInKernelIds();

private:
    QStringList kernelIds;
    QSize previewSize;
};

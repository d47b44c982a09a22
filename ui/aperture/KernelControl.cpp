/*
 * Supplies the built-in aperture shapes to the selector: their ids, their translated names and a
 * preview drawn for each. An id is a prefix and a name joined by "&", and its place in the id list
 * also finds its displayed name. Previews use registered default values, not the current ones.
 */
#include "ui/aperture/KernelControl.h"

#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"

#include <algorithm>

const QStringList& KernelControl::builtInKernelIds()
{
    // The order is shared with the names in displayName, which are looked up by index: a new id
    // needs its name at the same place.
    static const QStringList ids = {
        QStringLiteral("Internal&Circle"),    QStringLiteral("Internal&Heart"),    QStringLiteral("Internal&3 Blades"),
        QStringLiteral("Internal&4 Blades"),  QStringLiteral("Internal&5 Blades"), QStringLiteral("Internal&6 Blades"),
        QStringLiteral("Internal&7 Blades"),  QStringLiteral("Internal&8 Blades"), QStringLiteral("Internal&9 Blades"),
        QStringLiteral("Internal&10 Blades"), QStringLiteral("Internal&11 Blades")};
    return ids;
}

KernelControl::KernelControl(int key, QString label, QString toolTip, QSize imageSize, QWidget* extra)
    : BaseImageSelector(key, label, toolTip, imageSize, extra)
    , kernelIds(builtInKernelIds())
    , previewSize(imageSize)
{
}

KernelControl::~KernelControl() = default;

QStringList KernelControl::imageList()
{
    return kernelIds + BaseImageSelector::imageList();
}

// "Internal&5 Blades" gives "5 Blades"; an id with no "&" or more than one gives an empty string.
QString KernelControl::shortName(QString id)
{
    const QStringList parts = id.split(QLatin1Char('&'));
    return parts.size() == 2 ? parts[1] : QString();
}

QString KernelControl::displayName(QString id)
{
    static const char* const names[] = {QT_TR_NOOP("Circle"),    QT_TR_NOOP("Heart"),    QT_TR_NOOP("3 Blades"),
                                        QT_TR_NOOP("4 Blades"),  QT_TR_NOOP("5 Blades"), QT_TR_NOOP("6 Blades"),
                                        QT_TR_NOOP("7 Blades"),  QT_TR_NOOP("8 Blades"), QT_TR_NOOP("9 Blades"),
                                        QT_TR_NOOP("10 Blades"), QT_TR_NOOP("11 Blades")};
    const int i = builtInKernelIds().indexOf(id);
    // The names are only marked for translation in the table and translated here, at each call. An
    // id outside the list is shown as it is.
    return i < 0 ? id : tr(names[i]);
}

std::shared_ptr<SingleChannelImage<float>> KernelControl::imageFor(QString id)
{
    // Without the prefix there is nothing to draw; iconFor turns the null into an empty icon.
    if (!isInternalKernelId(id))
        return nullptr;
    const ParameterRegistry& registry = ParameterRegistry::instance();
    auto defaultInt = [&registry](int key) { return registry.defaultValue(key).toInt(); };
    // Half the shorter side less 2 pixels: 23 for a preview of 50 by 50. A creaminess of 100 then
    // takes off 30 percent, which leaves about 16.1.
    float radius = float(std::min(previewSize.width(), previewSize.height()) / 2 - 2);
    const int creamy = defaultInt(kKeyBokehCreaminess);
    if (creamy * 0.01 >= 0)
        radius = radius - float(creamy * 0.01 * radius * 0.3);
    ApertureKernel kernel;
    createApertureKernel(id, radius, defaultInt(kKeyApertureCurvature), defaultInt(kKeyApertureRotation), creamy,
                         defaultInt(kKeyBokehZoom), registry.defaultValue(kKeyBokehOrbiskKernels).toBool(), kernel);
    auto image = std::make_shared<SingleChannelImage<float>>(IntRect(0, 0, previewSize.width(), previewSize.height()));
    // The drawing leaves the image as it is when no shape could be made.
    for (int y = 0; y < previewSize.height(); ++y)
        std::fill_n(image->pixelPtr(0, y), previewSize.width(), 0.0f);
    kernel.renderPreview(0, 0, 0, *image);
    return image;
}

/*
 * Turns a slider position into a thumbnail size and sends the size out through valueChanged. The
 * preferences hold the position, not the size; it is restored on construction and written back
 * when the mouse button is released.
 */
#include "ui/window/NewThumbnailSizeSlide.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "library/exchange/InterfaceFont.h"
#include "ui/controls/CustomSlider.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QSettings>

#include <cmath>

NewThumbnailSizeSlide::NewThumbnailSizeSlide(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    outer->addLayout(column);
    m_slider = new CustomSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("GridSlider"));
    m_slider->setRange(0, 100);
    m_slider->setTickPosition(QSlider::TicksAbove);
    m_slider->setTickInterval(60);
    connect(m_slider, &QSlider::valueChanged, this, &NewThumbnailSizeSlide::onValuechanged);
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    // With nothing stored, 400 is clamped by the slider to its maximum of 100, the largest
    // thumbnails. A listener cannot be connected yet, so the owner has to query the restored
    // position.
    m_slider->setValue(settings.value(QLatin1String(Preferences::kBrowserThumbnailSize), 400).toInt());
    column->addWidget(m_slider);
    auto* label = new QLabel(tr("Thumbnails"), this);
    label->setFont(InterfaceFont::font(5));
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    m_slider->installEventFilter(this);
}

int NewThumbnailSizeSlide::sizeForPosition(int v)
{
    // Grows with v to the power 2.5: 0 gives 30, 50 gives 95 and 100 gives 400. v must not be
    // negative because of the root.
    return int(std::sqrt(double(v)) * v * v * 370.0 / 100000.0 + 30.0);
}

int NewThumbnailSizeSlide::position() const
{
    return m_slider->value();
}

void NewThumbnailSizeSlide::onValuechanged(int val)
{
    emit valueChanged(sizeForPosition(val));
}

bool NewThumbnailSizeSlide::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_slider)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        countUiUsage(QStringLiteral("ThumbSizeChanged"));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Stored once at the end of a drag instead of at every step.
        QSettings settings;
        settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
        settings.setValue(QLatin1String(Preferences::kBrowserThumbnailSize), m_slider->value());
    }
    // The events are only observed; false lets the slider handle them.
    return false;
}

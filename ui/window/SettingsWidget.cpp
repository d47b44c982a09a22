/*
 * Builds the left pane as a column of search field, view, current setting label and a neutral
 * button whose click goes out as two signals. Selection is held as a name plus the label's text,
 * changed together by selectSetting and clearSelection.
 */
#include "ui/window/SettingsWidget.h"

#include "app/shell/Preferences.h"
#include "library/presets/SettingsManager.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

LineEditWithButton::LineEditWithButton(QWidget* parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    setPlaceholderText(tr("Search"));
}

SettingsWidget::SettingsWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_search = new LineEditWithButton(this);
    layout->addWidget(m_search);
    m_view = new SettingsView(this);
    // setScene takes no ownership, so the view is made the scene's parent to have it deleted along
    // with the view.
    m_view->setScene(new QGraphicsScene(m_view));
    m_view->setMinimumWidth(220);
    layout->addWidget(m_view, 1);
    m_current = new QLabel(this);
    m_current->setWordWrap(true);
    layout->addWidget(m_current);
    auto* neutral = new QPushButton(tr("Factory Default"), this);
    neutral->setObjectName(QStringLiteral("neutralSettingButton"));
    // Qt runs connections in the order they were made, so the neutral settings are asked for
    // before the undo step.
    connect(neutral, &QPushButton::clicked, this, &SettingsWidget::LoadNeutralSetting);
    connect(neutral, &QPushButton::clicked, this, &SettingsWidget::AddUndoStep);
    layout->addWidget(neutral);
    readHoverPreviewPreference();
}

void SettingsWidget::clearSelection()
{
    m_selected.clear();
    m_current->clear();
}

void SettingsWidget::selectSetting(const QString& category, const QString& name, bool user)
{
    // A setting without a key in the manager clears the selection, so a stale name does not stay
    // on the label.
    if (SettingsManager::instance()->FindSettingKey(category, name, user).isEmpty()) {
        clearSelection();
        return;
    }
    m_selected = name;
    m_current->setText(category + QStringLiteral(" | ") + name);
}

void SettingsWidget::readHoverPreviewPreference()
{
    // Read afresh on each call; without a stored value the hover preview counts as on.
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    m_hoverPreview = settings.value(QLatin1String(Preferences::kHoverWholePreviewEnabled), true).toBool();
}

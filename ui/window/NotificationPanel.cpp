/*
 * Shows one notice at a time and remembers which kinds the user has silenced. SetNotification
 * fills the controls and keeps the type, but does not show anything; ShowNotification then looks
 * up that type in the preferences and either shows or hides the strip. Dismissing stores the check
 * box under the same key, so both sides must go through dismissKey. The optional container is
 * shown and hidden together with the panel.
 */
#include "ui/window/NotificationPanel.h"

#include "app/shell/Preferences.h"
#include "library/exchange/InterfaceFont.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

NotificationPanel::NotificationPanel(QWidget* container)
    : QWidget(container)
    , m_container(container)
{
    // The controls exist from the start, so every slot can use them before
    // the first notice is loaded.
    m_criticalImage.load(QStringLiteral(":/icons/errorIcon"));
    m_warningImage.load(QStringLiteral(":/icons/warningIcon"));
    m_tipImage.load(QStringLiteral(":/icons/tipIcon"));
    auto* outer = new QHBoxLayout(this);
    auto* inner = new QHBoxLayout;
    auto* row = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setPixmap(QPixmap::fromImage(m_tipImage));
    row->addWidget(m_icon, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addSpacing(10);
    m_message = new QLabel(tr("Unknown Filter Error."), this);
    m_message->setStyleSheet(
        InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 4, QStringLiteral("font-weight:bold;")));
    m_message->setOpenExternalLinks(true);
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    // Reserves the height of four text lines, however short the message is.
    m_message->setMinimumHeight(4 * QFontMetrics(m_font).lineSpacing());
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    row->addSpacing(10);
    m_learnMore = new QPushButton(tr("Learn More"), this);
    m_learnMore->setObjectName(QStringLiteral("notifyButton"));
    m_learnMore->setToolTip(tr("View more information"));
    buttons->addWidget(m_learnMore, 0, Qt::AlignCenter);
    m_dismiss = new QPushButton(tr("Dismiss"), this);
    m_dismiss->setObjectName(QStringLiteral("notifyButton"));
    m_dismiss->setToolTip(tr("Dismiss this message"));
    buttons->addWidget(m_dismiss, 0, Qt::AlignHCenter | Qt::AlignTop);
    connect(m_dismiss, &QPushButton::clicked, this, &NotificationPanel::OnDismissClicked);
    connect(m_learnMore, &QPushButton::clicked, this, &NotificationPanel::LoadNotificationInfo);
    m_dontShow = new QCheckBox(tr("Don't show again"), this);
    m_dontShow->setObjectName(QStringLiteral("notifyDismissCheck"));
    m_dontShow->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("*"), 5, QString()));
    buttons->addWidget(m_dontShow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addLayout(buttons, 0);
    inner->addLayout(row, 1);
    outer->addLayout(inner, 1);
    m_learnMore->hide();
    hide();
    if (m_container)
        m_container->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString NotificationPanel::dismissKey(NotifyType type)
{
    // These strings are stored in the user's preferences, so renaming one forgets the choice made
    // under it. Types outside 0..3 share a single key.
    switch (type) {
    case 0: return QStringLiteral("NotificationTip");
    case 1: return QStringLiteral("NotificationWarning");
    case 2: return QStringLiteral("NotificationCritical");
    case 3: return QStringLiteral("NotificationUpdate");
    default: return QStringLiteral("NotificationNone");
    }
}

void NotificationPanel::SetNotification(NotifyType type, const QString& message, NotifyInfoType infoType,
                                        const QString& infoUrl)
{
    m_type = type;
    m_infoUrl = infoUrl;
    // Only critical and warning have an icon of their own; updates and unknown types show the tip
    // icon.
    const QImage& image = type == 2 ? m_criticalImage : type == 1 ? m_warningImage : m_tipImage;
    m_icon->setPixmap(QPixmap::fromImage(image));
    m_message->setText(message);
    // The label may grow no wider than the message set on one line; the lower bound of 1 keeps an
    // empty message from giving a zero width.
    m_message->setMaximumWidth(std::max(1, QFontMetrics(m_font).horizontalAdvance(message)));
    // Cleared for each notice, so a tick left from the previous one is not stored for a different
    // type.
    m_dontShow->setChecked(false);
    // A critical notice offers neither "Dismiss" nor "Don't show again"; it stays until
    // HideNotification() is called or another notice replaces it.
    m_dontShow->setVisible(type != 2);
    m_dismiss->setVisible(type != 2);
    m_learnMore->setVisible(infoType != 0);
}

void NotificationPanel::ShowNotification()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupNotificationDismiss));
    // A silenced type also takes down whatever the strip was showing, since its controls already
    // hold the new notice.
    if (settings.value(dismissKey(m_type), false).toBool()) {
        HideNotification();
        return;
    }
    if (m_container)
        m_container->show();
    show();
}

void NotificationPanel::HideNotification()
{
    hide();
    if (m_container)
        m_container->hide();
}

void NotificationPanel::LoadNotificationInfo()
{
    if (!m_infoUrl.isEmpty())
        QDesktopServices::openUrl(QUrl(m_infoUrl));
}

void NotificationPanel::OnDismissClicked()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupNotificationDismiss));
    // The state is written either way: unticked stores false, and the next notice of this type
    // appears again.
    settings.setValue(dismissKey(m_type), m_dontShow->isChecked());
    HideNotification();
}

#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

using NotifyType = int;     // 0 tip, 1 warning, 2 critical, 3 update, other: none
using NotifyInfoType = int; // 0: no information page

// What an update notice tells.
struct VxUpdateDetails
{
    QString currentVersion;
    QString newVersion;
};
Q_DECLARE_METATYPE(VxUpdateDetails)

// One notice at a time in a strip above the image browser: icon, message,
// "Learn More", "Dismiss" and "Don't show again" (which silences that kind
// for good). Hidden, with its container, until a notice is shown.
class NotificationPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationPanel(QWidget* container);

    void SetNotification(NotifyType type, const QString& message, NotifyInfoType infoType, const QString& infoUrl);
    static QString dismissKey(NotifyType type);

    QLabel* messageLabel() const { return m_message; }
    QLabel* iconLabel() const { return m_icon; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QPushButton* learnMoreButton() const { return m_learnMore; }
    QCheckBox* dontShowAgain() const { return m_dontShow; }
    NotifyType currentType() const { return m_type; }

public slots:
    void ShowNotification();
    void HideNotification();
    void LoadNotificationInfo();
    void OnDismissClicked();

private:
    QImage m_criticalImage, m_warningImage, m_tipImage;
    QPushButton* m_dismiss = nullptr;
    QLabel* m_icon = nullptr;
    QFont m_font;
    QLabel* m_message = nullptr;
    QPushButton* m_learnMore = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QString m_infoUrl;
    NotifyType m_type = 0;
    QWidget* m_container;
};

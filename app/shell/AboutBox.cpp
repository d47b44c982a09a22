/*
 * Builds the about box as a column of labels and closes it on a left click. The labels handle
 * mouse events themselves and do not pass them on, so a click on one reaches the dialog through
 * its clicked signal, while the dialog's own handlers serve the bare area between and around them.
 * Both use a pressed flag to pair a release with an earlier press.
 */
#include "app/shell/AboutBox.h"

#include "app/shell/Analytics.h"
#include "app/shell/BaseGraphicsApplication.h"

#include <QMouseEvent>
#include <QVBoxLayout>

AboutBoxLabel::AboutBoxLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // Lets the label detect markup, which the <b> in the version lines relies on.
    setTextFormat(Qt::AutoText);
}

AboutBoxLabel::AboutBoxLabel(QWidget* parent)
    : QLabel(parent)
{
}

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed) {
        // Cleared before the signal, so no member is touched after a slot that might close or
        // delete the owner.
        pressed = false;
        emit clicked();
    }
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; }"));
    setObjectName(QStringLiteral("AboutBox"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    auto* picture = new AboutBoxLabel(this);
    picture->setObjectName(QStringLiteral("AboutPicture"));
    const QPixmap image(QStringLiteral(":/About.png"));
    picture->setPixmap(image);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    // The bold tag opens in the first piece and closes in the last, so translations must keep it
    // open.
    auto* version = new AboutBoxLabel(tr("Product Version: <b>") + productVersionString() + tr(" x64") +
                                          tr(" Release") + QStringLiteral("</b>"),
                                      this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    layout->addWidget(version);
    auto* qt = new AboutBoxLabel(tr("Qt Version: <b>%1</b>").arg(QStringLiteral(QT_VERSION_STR)), this);
    qt->setObjectName(QStringLiteral("AboutQtVersion"));
    layout->addWidget(qt);
    layout->addSpacing(20);
    auto* notice = new AboutBoxLabel(BaseGraphicsApplication::legalNotice(), this);
    notice->setObjectName(QStringLiteral("AboutNotice"));
    notice->setWordWrap(true);
    layout->addWidget(notice);
    // The notice wraps at the picture's width rather than widening the box.
    const int width = image.isNull() ? 400 : image.width();
    // A picture that fails to load has width 0, which would leave the notice no room; 400 stands
    // in then.
    notice->setFixedWidth(width);

    for (AboutBoxLabel* label : {picture, version, qt, notice})
        connect(label, &AboutBoxLabel::clicked, this, &QDialog::accept);
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press that the dialog itself received.
    if (event->button() == Qt::LeftButton && pressed) {
        accept();
        pressed = false;
    }
}

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Answers each message box that comes up while it lives: records its text
// and the text of the button Return presses, then answers with `key` (Return takes
// the default button) or clicks the button named `click`.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(Qt::Key key, const QString& click = QString())
        : key(key)
        , click(click)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered)
                return;
            answered = box;
            texts << box->text();
            // The button Return presses: the box's own choice, or the one
            // its button box made default when it was shown.
            QString pressed;
            for (QAbstractButton* b : box->buttons())
                if (auto* push = qobject_cast<QPushButton*>(b); push && push->isDefault())
                    pressed = push->text();
            defaults << pressed;
            if (!this->click.isEmpty()) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove('&') == this->click)
                        b->click();
            } else {
                QTest::keyClick(box, this->key);
            }
        });
        timer.start();
    }
    QStringList texts;
    QStringList defaults;

private:
    Qt::Key key;
    QString click;
    QTimer timer;
    QPointer<QMessageBox> answered;
};

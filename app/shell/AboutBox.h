#pragma once

#include <QDialog>
#include <QLabel>

// A label that reports a finished left click on itself.
class AboutBoxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AboutBoxLabel(const QString& text, QWidget* parent = nullptr);
    explicit AboutBoxLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};

// The frameless about box: product picture, product and Qt versions and
// the legal notice. A left click anywhere on it closes it; Escape too.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};

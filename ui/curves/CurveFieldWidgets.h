#pragma once

#include <QDoubleSpinBox>
#include <QItemDelegate>
#include <QLineEdit>
#include <QRgb>
#include <QToolButton>

// The line edit of the curve number fields: Ctrl+Z and Ctrl+Y go on to the
// window's undo and redo instead of the field's own.
class DoubleLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Input and Output of the selected point, in percent. Shift steps by 10;
// the end of every key or click edit is an editingFinished(), so each one
// is an undo step; the wheel scrolls the panel instead.
class DoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// An eyedropper: a click starts a pick, the next mouse release anywhere
// ends it, and a release over the preview reports the pixel under it.
class ColorPickButton : public QToolButton
{
    Q_OBJECT
public:
    ColorPickButton(QWidget* parent, int level);

    bool isPicking() const { return picking; }
    int pickLevel() const { return level; }
    static QString iconPath(int level);

signals:
    void colorSelected(int level, QRgb color);
    void ChangeShowOriginal(bool show);

public slots:
    void GetColor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool picking = false;
    int level;
};

// Channel list items with their shortcut on the right.
class ChannelItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

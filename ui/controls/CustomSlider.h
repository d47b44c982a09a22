#pragma once

#include <QSlider>

// The slider of the slider controls (also used alone for the thumbnail size
// and the hue). A press of the left button jumps the handle under the
// pointer and starts dragging it at once; a double click only reports
// itself; the wheel is left to the enclosing panel, which scrolls.
class CustomSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CustomSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // A range symmetric about 0 draws a mark at its middle.
    bool ShowsCentreLine() const { return minimum() == -maximum(); }
    // The point along the groove where a press selects this value: the
    // inverse of the press mapping, for scripted gestures.
    QPoint PointForValue(int value) const;

signals:
    void AddUndoStep();
    void mouseWasReleased();
    void mouseWentDown();
    void doubleClicked();

protected:
    void spanOf(int& spanStart, int& spanEnd) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

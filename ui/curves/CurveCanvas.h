#pragma once

#include <QPoint>
#include <QWidget>

class ToneCurveSet;

// The plot orientation shared by every curve canvas and brightness bar:
// false is input to the right and output upwards, true the plot turned by
// half a turn. Each bar's construction sets it back to false.
extern bool canvasFlipped;

// The square on which the control points of one curve channel are added,
// dragged and removed. Points live in the control's ToneCurveSet.
class CurveCanvas : public QWidget
{
    Q_OBJECT
public:
    CurveCanvas(ToneCurveSet* curves, int plotSize, bool grayOnly, QWidget* parent = nullptr);

    void setChannel(int c) { channel = c; }
    int currentChannel() const { return channel; }
    void setCurves(ToneCurveSet* set) { curves = set; }

    // Pixel of a curve point in the current orientation.
    QPoint plotPoint(float x, float y) const;
    // Input of the point under an oriented position, -1 when none.
    float hitTest(const QPoint& oriented) const;

signals:
    void curveChanged();
    void mouseMoved(float x, float y, bool selected, bool readOnly);
    void AddUndoStep();
    void selectionChanged(bool selected);

public slots:
    void changeInput(double d);
    void changeOutput(double d);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPoint oriented(const QPointF& pos) const;
    void pointAt(const QPoint& oriented, float& x, float& y) const;
    bool hasPointAt(float input) const;
    void removeSelectedKeepingTwo();
    bool selectedIsEndPoint() const;
    void deleteSelectedPoint();

    float hitRadius = 10.0f;
    ToneCurveSet* curves = nullptr;
    int channel = 0;
    int grabOffsetX = 0;
    int grabOffsetY = 0;
    bool dragging = false;
    QPoint lastCursorPos;
    int cursorNudge = 0;
    bool grayOnly = false;
    bool endPointGrabbed = false;
    int plotSize = 180;
    // Where the held point was pressed, and whether the mouse has left that
    // pixel since: a click that does not move leaves the point untouched.
    QPoint pressPixel;
    bool movedSincePress = false;
    // The fields take the selected point's values when it is pressed; that
    // echo must not round the point to the fields' two decimals.
    bool showingPressedPoint = false;
};

// A brightness ramp beside the canvas; a click turns the plot.
class CanvasBar : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasBar(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

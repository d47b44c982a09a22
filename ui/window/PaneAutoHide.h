#pragma once

#include <QTime>
#include <QTimer>
#include <QWidget>

class QBoxLayout;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolButton;

// One side pane of the window that the user docks (the payload takes its
// place in the layout) or undocks (the payload floats over the preview while
// the pointer rests on the thin handle strip or on the payload, and goes a
// second after it leaves). The docked state is a preference.
class PaneAutoHide : public QWidget
{
    Q_OBJECT
public:
    enum Side { Left = 1, Right = 2, Bottom = 3 };

    PaneAutoHide(QWidget* window, int side, QWidget* payload, const QString& objectName, bool fades);

    bool isDocked() const { return docked; }
    QToolButton* handleButton() const { return handle; }
    QWidget* payloadWidget() const { return payload; }
    bool isHoverSuppressed() const { return hoverSuppressed; }
    QString preferenceKey() const;
    // Where the floating payload goes, in the window's coordinates.
    QRect floatingGeometry() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void dock();
    void unDock();
    void autoResizePayload();

private slots:
    void showPane();
    void hidePane();
    void onTimeOut();
    void toggleDock();
    void opacityAnimationFinished();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePayload();
    void setHandleIcon(bool dockedState);
    void fadeTo(double opacity);
    void writePreference(bool value);
    void showFloating();

    QBoxLayout* layout = nullptr;
    QToolButton* handle = nullptr;
    QWidget* payload = nullptr;
    bool docked = false;
    QWidget* window = nullptr;
    QTimer hideTimer;
    QTime idleClock;
    QGraphicsOpacityEffect* opacityEffect = nullptr;
    QPropertyAnimation* opacityAnimation = nullptr;
    int side;
    bool fades;
    bool hoverSuppressed = false;
};

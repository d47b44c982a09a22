#pragma once

#include <QPoint>
#include <QToolButton>

#include <functional>

class QGraphicsView;

// A tool button that, once clicked, lets the user pick a point on the
// preview: while the pointer moves the point is previewed, and the next
// release of a mouse button commits it. During a pick the button watches
// every event of the application, swallows mouse presses (so nothing else
// reacts to them) and shows a cross cursor.
class CenterPickButton : public QToolButton
{
    Q_OBJECT
public:
    CenterPickButton();
    ~CenterPickButton() override;

    // The normal, hover and disabled pictures shown while no pick runs.
    static QIcon idleIcon();

    bool picking() const { return m_picking; }
    // The view whose picture is picked on; a release over any other view
    // (the preset browser's) commits nothing. Without it every graphics
    // view counts.
    void setPreviewView(std::function<QGraphicsView*()> find) { m_previewView = std::move(find); }
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A point on the screen: previewed (false) or committed (true).
    void positionSelected(QPoint pos, bool set_value);
    void resetToDefaultPosition(bool set_value);
    void ChangeShowOriginal(bool val);
    void SaveLastValue();
    void RestoreLastValue();

public slots:
    // Starts a pick; the owner connects it to the button's clicked().
    void GetPosition();

private:
    void endPick();

    bool m_picking = false;
    QIcon m_idleIcon;
    std::function<QGraphicsView*()> m_previewView;
};

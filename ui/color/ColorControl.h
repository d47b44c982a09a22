#pragma once

#include "render/film/VxColor.h"
#include "ui/controls/ParameterControl.h"

#include <QRgb>

#include <array>
#include <memory>

class ColorHistory;
class QAction;
class QLabel;
class QMenu;
class QToolButton;

// The swatch of a colour control: shows the colour and opens the colour
// dialog on a left click; only an accepted dialog reports a colour.
class ColorControlSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit ColorControlSwatch(QWidget* parent = nullptr);

    const VxColor& color() const { return m_color; }
    void setColor(const VxColor& colour);

signals:
    void ColorPicked(VxColor c);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    VxColor m_color;
    bool m_dialogOpen = false;
};

// Edits one colour parameter (its value the colour's text form) with a
// swatch that opens the colour dialog and a menu of the eyedropper, the
// host's foreground and background, black, white and the six recent colours.
// Colours chosen in the dialog or with the eyedropper join the history.
class ColorControl : public ParameterControl
{
    Q_OBJECT
public:
    ColorControl(int key, const QString& label, const QString& toolTip, bool eyedropperOffered);
    ~ColorControl() override;

    QVector<int> GetKeys() const override { return {m_key}; }
    VxColor GetColor() const;

    ColorControlSwatch* swatch() const { return m_swatch; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu.get(); }
    bool isPicking() const { return m_picking; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void colorSelected(QRgb color);
    void valueChanged(VxColor c);
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void SwatchColorPicked(VxColor c);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb color);

private:
    void rebuildMenu();
    void refreshHistoryIcons();
    void apply(const VxColor& colour);
    static QRgb screenPixelAt(const QPoint& globalPosition);

    int m_key;
    QLabel* m_label = nullptr;
    ColorControlSwatch* m_swatch = nullptr;
    QToolButton* m_menuButton = nullptr;
    std::array<QAction*, 6> m_historyActions{};
    VxColor m_foreground;
    VxColor m_background;
    const VxColor m_white{255, 255, 255};
    const VxColor m_black{0, 0, 0};
    std::unique_ptr<QMenu> m_menu;
    bool m_picking = false;
    const bool m_eyedropperOffered;
    std::shared_ptr<ColorHistory> m_history;
};

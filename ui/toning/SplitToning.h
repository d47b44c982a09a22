#pragma once

#include "base/qt/VxThread.h"
#include "ui/controls/ParameterControl.h"

#include <QColor>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class DynamicColorControl;
class IntSliderControl;

// The gradient bar: the toned ramp stretched over a rectangle 10 pixels in
// from the sides, below the row of ink handles.
class SplitToningBar : public QWidget
{
    Q_OBJECT
public:
    explicit SplitToningBar(QWidget* parent = nullptr);

    // The rectangle the gradient fills; empty below 22 pixels of width.
    QRect gradientRect() const;

    QImage gradient;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One ink cartridge above the bar; the ink colour shows through its window.
class Handles : public QWidget
{
    Q_OBJECT
public:
    explicit Handles(QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QColor color;
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
};

// Renders the toned ramp of the bar on a pool thread with the same kernels
// as the photograph. The control fills the fields before each start and
// touches them again only after complete().
class UpdateGradientThread : public VxThread
{
    Q_OBJECT
public:
    int mode = 0;
    int ink1Position = 50;
    int ink2Position = 50;
    int ink1Strength = 0;
    int ink2Strength = 0;
    int width = 0;
    QString ink1Color;
    QString ink2Color;
    // Shared with the control, so the row outlives a control that goes away
    // during a render.
    std::shared_ptr<std::vector<uint8_t>> output;

signals:
    void complete();

public slots:
    void process() override;
};

// Renders the n-pixel toned ramp into 3 n bytes, as the gradient worker
// does: the grey kernel for black and white, the colour kernel for colour
// film ('l4cf').
void renderSplitToningGradient(int mode, const QString& ink1Color, const QString& ink2Color, int ink1Strength,
                               int ink2Strength, int ink1Position, int ink2Position, int n, uint8_t* output);

// The split-toning editor: two inks, each with a strength, a colour and a
// position on the brightness scale, over a preview of the toned ramp.
class SplitToning : public ParameterControl
{
    Q_OBJECT
public:
    SplitToning();
    ~SplitToning() override;

    QVector<int> GetKeys() const override { return keys; }
    QSize sizeHint() const override { return QSize(200, 60); }

    // Renders the bar again with the current values and filter mode; the
    // window calls it when the filter mode changes.
    void UpdateGradient() { requestGradient(); }

    SplitToningBar* gradientBar() const { return bar; }
    Handles* handle(int ink) const { return ink == 1 ? handle1 : handle2; }
    IntSliderControl* strengthSlider(int ink) const { return ink == 1 ? ink1StrengthSlider : ink2StrengthSlider; }
    DynamicColorControl* colorControl(int ink) const { return ink == 1 ? ink1ColorControl : ink2ColorControl; }
    int inkPosition(int ink) const { return ink == 1 ? ink1Position : ink2Position; }
    bool isGradientBusy() const { return gradientBusy; }
    bool isGradientPending() const { return gradientPending; }
    // Renders started since construction.
    int gradientRenderCount() const { return renderCount; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void emitInk1Pos();
    void emitInk2Pos();
    void resendValueChanged(int key, QVariant val);
    void SendUndoStep();
    void GradientIsReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestGradient();
    void placeHandles();
    void selectInk(int ink);
    int positionFromBarX(int x) const;
    void setInkColor(int ink, const QString& text);

    QVector<int> keys;
    SplitToningBar* bar = nullptr;
    int ink1Position = 50;
    int ink2Position = 50;
    int ink1Strength = 0;
    int ink2Strength = 0;
    QString ink1Color = QStringLiteral("RGB: 0 0 0");
    QString ink2Color = QStringLiteral("RGB: 0 0 0");
    int gradientWidth = 0;
    std::shared_ptr<std::vector<uint8_t>> gradientBuffer;
    Handles* handle1 = nullptr;
    Handles* handle2 = nullptr;
    bool draggingInk1 = false;
    bool draggingInk2 = false;
    IntSliderControl* ink1StrengthSlider = nullptr;
    IntSliderControl* ink2StrengthSlider = nullptr;
    DynamicColorControl* ink1ColorControl = nullptr;
    DynamicColorControl* ink2ColorControl = nullptr;
    UpdateGradientThread* gradientThread = nullptr;
    bool gradientBusy = false;
    bool gradientPending = false;
    int renderCount = 0;
    // The 1 ms position reports of a drag; a release sends a pending report
    // at once so the undo step follows the last position.
    QTimer ink1PosTimer;
    QTimer ink2PosTimer;
};

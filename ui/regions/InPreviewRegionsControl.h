#pragma once

#include "base/core/ParkMillerRandom.h"
#include "render/lensblur/RegionSet.h"
#include "ui/regions/InPreviewParameterControl.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <memory>

class QPushButton;
class QTimeLine;
class QToolButton;

// The editor of the lens-blur regions (a region set text): a button panel
// in the control panel, and an item over the photograph on which regions
// are picked, moved, stretched, turned and feathered with the mouse and
// nudged with the arrow keys. Its item is made a child of the preview item.
class InPreviewRegionsControl : public InPreviewParameterControl
{
    Q_OBJECT
public:
    // The five region actions, as the buttons and keys run them.
    enum RegionAction { AddRadial = 0, AddPlanar = 1, AddHalfPlanar = 2, DeleteActive = 3, Reset = 4 };
    // The most regions the add buttons make.
    enum { MaxRegions = 20 };

    InPreviewRegionsControl(int regionsKey, const QColor& outlineColour, QWidget* extraWidget, int displayModeKey,
                            int normalDisplayValue, int maskDisplayValue);
    ~InPreviewRegionsControl() override;

    QVector<int> GetKeys() const override { return {regionsKey}; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const RegionSet& regionSet() const { return regions; }
    QToolButton* button(RegionAction action) const;
    QPushButton* maskButton() const { return showMaskButton; }
    QTimeLine* animation() const { return timeLine.get(); }
    double progress() const { return animationProgress; }
    bool isDragging() const { return dragInProgress; }
    SingleRegionPtr fading() const { return fadingRegion; }
    IntRect imageRect() const;
    float zoom() const;

signals:
    void AddUndoStep();
    void ActionExecuted();

public slots:
    void RadialButtonClicked(bool);
    void PlanarButtonClicked(bool);
    void HalfPlanarButtonClicked(bool);
    void DeleteButtonClicked(bool);
    void ResetButtonClicked(bool);
    void ShowMaskButtonPressed();
    void ShowMaskButtonReleased();
    void SetAnimationFrame(int p_FrameNumber);
    void AnimationFinished();
    void SetVisible(bool p_Visible);
    void SetValueWithKey(int in_key, QVariant val) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void performRegionAction(int action);
    void startAnimation();
    void updateButtons();
    void emitRegions();
    void drawRegion(QPainter* painter, const SingleRegion& region, float factor) const;
    void showZoneCursor(const SingleRegion* region, int zone, const QPointF& position);
    void showZoneToolTip(const SingleRegion* region, int zone);
    QToolButton* createToolButton(const QString& toolTip, const QString& normalIcon, const QString& activeIcon,
                                  const QString& disabledIcon, const QSize& iconSize);

    int regionsKey;
    int displayModeKey;
    int normalDisplayValue;
    int maskDisplayValue;
    RegionSet regions;
    QPen outlinePen, outlineHoverPen, outlineShadowPen, outlineShadowHoverPen;
    QPen featherPen, featherHoverPen, featherShadowPen, featherShadowHoverPen;
    QPen handlePen;
    std::shared_ptr<QBrush> handleBrush;
    std::shared_ptr<QBrush> handleHoverBrush;
    QToolButton* radialButton = nullptr;
    QToolButton* planarButton = nullptr;
    QToolButton* halfPlanarButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* resetButton = nullptr;
    QPushButton* showMaskButton = nullptr;
    ParkMillerRandom random;
    std::shared_ptr<QTimeLine> timeLine;
    double animationProgress = 1.0;
    bool dragInProgress = false;
    QPointF pressPosition;
    SingleRegionPtr dragStartCopy;
    SingleRegionPtr draggedRegion;
    SingleRegionPtr fadingRegion;
    int lastHoverZone = 0;
    int lastHoverIndex = -1;
    int pressZone = 0;
    // An arrow-key move waiting for its undo step at the key's release.
    bool arrowMoved = false;
    mutable bool outlineValid = false;
    mutable QPainterPath outlineCache;
};

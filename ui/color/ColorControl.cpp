/*
 * Lets the user choose a colour from a dialog behind the swatch or from a menu with the host's
 * colours, black, white, a history and a screen eyedropper. Menu colours and the picked pixel go
 * through apply(), which updates the swatch and then announces the value and an undo step;
 * SwatchColorPicked() announces dialog colours itself, as the swatch already holds them.
 * SetValueWithKey() is the way in for outside values and emits nothing. During a pick, an
 * application-wide event filter and an override cursor are in place, and both must be undone when
 * it ends.
 */
#include "ui/color/ColorControl.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "ipc/host/IHostAdapter.h"
#include "ui/color/ColorHistory.h"
#include "ui/color/VxColorDialog.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

namespace {

const char* const kMenuIcon = ":/icons/color_picker_menu_16_normal.png";
const char* const kEyedropperIcon = ":/icons/eyedropper_16_normal.png";

// 16 x 16: a black edge, a white ring, the colour inside.
QIcon swatchIcon(const VxColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(1, 1, 14, 14), Qt::white);
    painter.fillRect(QRect(2, 2, 12, 12), colour.toQColor());
    return QIcon(pixmap);
}

// Falls back to a default VxColor when the application is of another class or has no host adapter.
// Otherwise the default's model and components go into the call, and whatever the variables hold
// afterwards is written back.
VxColor hostColour(bool foreground)
{
    VxColor colour;
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    if (!host)
        return colour;
    int32_t model = colour.model();
    uint16_t components[4];
    for (int i = 0; i < 4; ++i)
        components[i] = uint16_t(colour.component(i));
    if (foreground)
        host->getForegroundColor(model, components);
    else
        host->getBackgroundColor(model, components);
    colour.setModel(model);
    for (int i = 0; i < 4; ++i)
        colour.setComponent(i, components[i]);
    return colour;
}

// A disabled widget gets a grey frame and no fill, so its colour is hidden.
void paintSwatch(QWidget& widget, const QColor& fill)
{
    QPainter painter(&widget);
    const QRect r = widget.rect();
    painter.setPen(widget.isEnabled() ? QColor(Qt::black) : QColor(QStringLiteral("#999999")));
    // A one-pixel pen draws one pixel past the rectangle's width and height, hence the -1. For a
    // 32 x 24 swatch the frame covers columns 0 to 31, and the 28 x 20 fill below covers columns 2
    // to 29, leaving a one-pixel gap.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (widget.isEnabled())
        painter.fillRect(r.adjusted(2, 2, -2, -2), fill);
}

} // namespace

ColorControlSwatch::ColorControlSwatch(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(32, 24);
}

// Emits nothing, so a colour set from code is not mistaken for a user's choice.
void ColorControlSwatch::setColor(const VxColor& colour)
{
    m_color = colour;
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    // Cleared before the checks, so the release of another button also cancels a pending left
    // press.
    m_pressed = false;
    if (event->button() != Qt::LeftButton || !wasPressed || m_dialogOpen)
        return;
    // Stays set until getColor() returns, so a click arriving meanwhile cannot open a second
    // dialog.
    m_dialogOpen = true;
    VxColorDialog dialog(m_color, QApplication::activeWindow());
    const VxColor chosen = dialog.getColor();
    m_dialogOpen = false;
    m_color = chosen;
    if (!dialog.wasCancelled()) {
        emit ColorPicked(m_color);
        update();
    }
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    paintSwatch(*this, m_color.toQColor());
}

// The host's colours are read once, here; rebuilt menus reuse them. The button and the history
// must exist before rebuildMenu(), which uses both.
ColorControl::ColorControl(int key, const QString& label, const QString& toolTip, bool eyedropperOffered)
    : m_key(key)
    , m_foreground(hostColour(true))
    , m_background(hostColour(false))
    , m_eyedropperOffered(eyedropperOffered)
    , m_history(ColorHistory::acquire())
{
    setToolTip(toolTip);
    m_label = new QLabel(label, this);
    m_swatch = new ColorControlSwatch(this);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("colorControlButton"));
    m_menuButton->setIcon(QIcon(QLatin1String(kMenuIcon)));
    rebuildMenu();
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton#colorControlButton {padding-left:9px;padding-right:11px;"
                                               "padding-top:3px;padding-bottom:3px;}"));
    // InstantPopup opens the menu on the press, and a filter sees that press before the button
    // does, in time to replace the menu.
    m_menuButton->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(m_label);
    layout->addWidget(m_swatch);
    layout->addWidget(m_menuButton);

    connect(m_swatch, &ColorControlSwatch::ColorPicked, this, &ColorControl::SwatchColorPicked);
    connect(this, &ColorControl::colorSelected, this, &ColorControl::EyeDropperColorSelected);
}

ColorControl::~ColorControl()
{
    // The override cursor belongs to the application, so it would outlive a control destroyed in
    // the middle of a pick.
    if (m_picking) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

VxColor ColorControl::GetColor() const
{
    return m_swatch->color();
}

void ColorControl::rebuildMenu()
{
    auto menu = std::make_unique<QMenu>();
    if (m_eyedropperOffered)
        connect(menu->addAction(QIcon(QLatin1String(kEyedropperIcon)), tr("Eyedropper")), &QAction::triggered, this,
                &ColorControl::EyedropperSelected);
    menu->addSeparator();
    connect(menu->addAction(swatchIcon(m_foreground), tr("Foreground Color")), &QAction::triggered, this,
            &ColorControl::ForegroundSelected);
    connect(menu->addAction(swatchIcon(m_background), tr("Background Color")), &QAction::triggered, this,
            &ColorControl::BackgroundSelected);
    menu->addSeparator();
    connect(menu->addAction(swatchIcon(m_black), tr("Black")), &QAction::triggered, this, &ColorControl::BlackSelected);
    connect(menu->addAction(swatchIcon(m_white), tr("White")), &QAction::triggered, this, &ColorControl::WhiteSelected);
    menu->addSeparator();
    for (int i = 0; i < ColorHistory::kSize; ++i) {
        QAction* action = menu->addAction(swatchIcon(m_history->entry(i)), tr("History %1").arg(i));
        // The index travels with the action; ColorHistorySelected() reads it back to find the
        // entry.
        action->setData(i);
        connect(action, &QAction::triggered, this, &ColorControl::ColorHistorySelected);
        m_historyActions[size_t(i)] = action;
    }
    // The button must get the new menu first: setMenu() takes no ownership, and the move below
    // destroys the old menu with its actions.
    m_menuButton->setMenu(menu.get());
    m_menu = std::move(menu); // the menu it replaces goes now
}

// Changes icons in place. The stored indices stay right because they name positions in the
// history, not colours.
void ColorControl::refreshHistoryIcons()
{
    for (int i = 0; i < ColorHistory::kSize; ++i)
        if (m_historyActions[size_t(i)])
            m_historyActions[size_t(i)]->setIcon(swatchIcon(m_history->entry(i)));
}

// Values for other keys are ignored. The colour arrives as a string, the form in which
// ValueChanged sends it out.
void ColorControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != m_key)
        return;
    VxColor colour;
    colour.fromString(val.toString());
    m_swatch->setColor(colour);
}

// The swatch changes first, so a listener that calls GetColor() already reads the new colour. The
// history is left alone, so choosing one of its entries does not add it again.
void ColorControl::apply(const VxColor& colour)
{
    m_swatch->setColor(colour);
    emit valueChanged(colour);
    emit ValueChanged(m_key, QVariant(colour.toString()));
    emit AddUndoStep();
}

void ColorControl::SwatchColorPicked(VxColor c)
{
    emit valueChanged(c);
    emit ValueChanged(m_key, QVariant(c.toString()));
    emit AddUndoStep();
    m_history->add(c);
    refreshHistoryIcons();
}

void ColorControl::ForegroundSelected()
{
    apply(m_foreground);
}
void ColorControl::BackgroundSelected()
{
    apply(m_background);
}
void ColorControl::WhiteSelected()
{
    apply(m_white);
}
void ColorControl::BlackSelected()
{
    apply(m_black);
}

void ColorControl::ColorHistorySelected()
{
    // sender() is null when the slot is called directly rather than by a signal.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    apply(m_history->entry(action->data().toInt()));
}

void ColorControl::EyeDropperColorSelected(QRgb color)
{
    // QColor built from a QRgb ignores the alpha bits, so the result is opaque.
    apply(VxColor(QColor(color)));
}

void ColorControl::EyedropperSelected()
{
    m_picking = true;
    qApp->installEventFilter(this);
    const QPixmap cursor{QString::fromLatin1(kEyedropperIcon)};
    // The hot spot at column 0, row 15 is the bottom left corner of a 16 x 16 image. A crosshair
    // stands in if the icon fails to load.
    QApplication::setOverrideCursor(cursor.isNull() ? QCursor(Qt::CrossCursor) : QCursor(cursor, 0, 15));
}

QRgb ColorControl::screenPixelAt(const QPoint& globalPosition)
{
    QScreen* screen = QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return qRgb(0, 0, 0);
    // The grab takes coordinates relative to the screen: with a screen starting at (1920, 0),
    // global (2000, 50) becomes (80, 50).
    const QPoint local = globalPosition - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    return pixel.isNull() ? qRgb(0, 0, 0) : pixel.pixel(0, 0);
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QToolButton*>(watched)) {
        // Fresh icons and history each time the menu opens.
        rebuildMenu();
        // Returning false lets the button handle the press and open the menu just built.
        return false;
    }
    if (!m_picking)
        return ParameterControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        // Previews the pixel under the pointer in the swatch alone; with no signal sent, moving
        // about creates no undo steps.
        m_swatch->setColor(VxColor(QColor(screenPixelAt(static_cast<QMouseEvent*>(event)->globalPos()))));
        return true;
    // Swallowed so that the widget under the pointer does not react; the release makes the choice.
    case QEvent::MouseButtonPress: return true;
    case QEvent::MouseButtonRelease: {
        // Filter and flag go before the signal, so events handled by its listeners are no longer
        // taken for part of the pick.
        qApp->removeEventFilter(this);
        m_picking = false;
        const QRgb pixel = screenPixelAt(static_cast<QMouseEvent*>(event)->globalPos());
        // Reaches apply() through the connection made in the constructor.
        emit colorSelected(pixel);
        m_history->add(VxColor(QColor(pixel)));
        refreshHistoryIcons();
        QApplication::restoreOverrideCursor();
        return true;
    }
    default: return ParameterControl::eventFilter(watched, event);
    }
}

/*
 * Builds a titled section whose content can be folded away, switched off, dimmed and reset. The
 * folded state lives in QSettings: readStoredState() fetches it, applyState() shows it and
 * ShowHideChildren() flips and saves it. The optional switch reports to OnOffChanged(), which
 * greys the section through applyOnOff() and passes the value on. Switching off and dimming are
 * separate flags that meet in updateTitleLook(). Reset() searches the content frame for parameter
 * controls, so controls in the header are not touched by it.
 */
#include "ui/panels/VxRollUpControl.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "library/exchange/InterfaceFont.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/ControlIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The rule selects by object name, so a header button must be named "RollUpButton" for it to
// apply.
const char* const kHeaderButtonStyle = "QToolButton#RollUpButton { border:none; background:transparent; }";

using ControlIcons::Glyph;
using ControlIcons::Look;

QIcon twoLookIcon(const QString& passive, const QString& hover, Glyph glyph)
{
    QIcon icon;
    icon.addPixmap(ControlIcons::pixmap(passive, glyph, Look::Passive), QIcon::Normal, QIcon::Off);
    icon.addPixmap(ControlIcons::pixmap(hover, glyph, Look::Hover), QIcon::Active, QIcon::Off);
    return icon;
}

// On and Off follow the checked state of the switch, Normal and Active whether it is highlighted,
// which makes four pictures.
QIcon switchIcon()
{
    QIcon icon;
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/switched-on.png"), Glyph::SwitchOn, Look::Passive),
                   QIcon::Normal, QIcon::On);
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/switched-on-hover.png"), Glyph::SwitchOn, Look::Hover),
                   QIcon::Active, QIcon::On);
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/switched-off.png"), Glyph::SwitchOff, Look::Passive),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(
        ControlIcons::pixmap(QStringLiteral(":/icons/switched-off-hover.png"), Glyph::SwitchOff, Look::Hover),
        QIcon::Active, QIcon::Off);
    return icon;
}

// Has a picture of its own for the disabled mode, because applyOnOff() and SetDimmed() disable the
// reset button.
QIcon resetIcon()
{
    QIcon icon;
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/filterreset_normal"), Glyph::Reset, Look::Passive),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/filterreset_active"), Glyph::Reset, Look::Hover),
                   QIcon::Active, QIcon::Off);
    icon.addPixmap(ControlIcons::pixmap(QStringLiteral(":/icons/filterreset_disabled"), Glyph::Reset, Look::Disabled),
                   QIcon::Disabled, QIcon::Off);
    return icon;
}

// Content frame > inner widget > layout, named for the style sheet.
QFrame* buildFrame(const QString& name, QLayout* layout)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    auto* inner = new QWidget;
    inner->setObjectName(name + QStringLiteral("Widget"));
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setLayout(layout);
    frameLayout->addWidget(inner);
    return frame;
}

// Walks the object tree depth first, passing through plain widgets and layouts, so controls are
// found however deeply they are nested. A control without inner controls is listed and its
// children are searched too.
void collectControls(QObject* parent, QList<ParameterControl*>& out)
{
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<ParameterControl*>(child);
        if (control)
            out.append(control);
        // The inner sliders of a composite control are reset by it.
        if (!control || !control->HasInnerControls())
            collectControls(child, out);
    }
}

} // namespace

VxRollUpControl::VxRollUpControl(const QString& title, const QString& analyticsName, QWidget* parent,
                                 const RollUpOptions& options)
    : expandedByDefault(options.expandedByDefault)
    , frameObjectName(options.frameObjectName)
    , analyticsName(analyticsName)
    , titleSizeClass(options.titleSizeClass)
{
    // Registers the pointer type that VisibilityToggled carries, so it can travel through queued
    // connections and QVariant.
    qRegisterMetaType<VxRollUpControl*>("VxRollUpControl*");
    if (parent)
        setParent(parent);
    // The title is part of the key: sections with the same title share one stored state, and a
    // changed title starts again from the default.
    stateKey = BaseGraphicsApplication::productName() + QStringLiteral("::") + title + QStringLiteral("::visible");

    expandedIcon = twoLookIcon(QStringLiteral(":/icons/D-Arrow-Side-Passive"),
                               QStringLiteral(":/icons/D-Arrow-Side-Hover"), Glyph::ArrowDown);
    if (options.arrowSide)
        collapsedIcon = twoLookIcon(QStringLiteral(":/icons/L-Arrow-Side-Passive"),
                                    QStringLiteral(":/icons/L-Arrow-Side-Hover"), Glyph::ArrowLeft);
    else
        collapsedIcon = twoLookIcon(QStringLiteral(":/icons/R-Arrow-Side-Passive"),
                                    QStringLiteral(":/icons/R-Arrow-Side-Hover"), Glyph::ArrowRight);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContentsMargins(0, 0, 0, 0);

    contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(2);
    contentFrame = buildFrame(frameObjectName, contentLayout);

    separatorLine = new QFrame;
    separatorLine->setFrameShape(QFrame::HLine);
    separatorLine->setFrameShadow(QFrame::Sunken);
    // Shares the content frame's object name, so a style rule for that name reaches both.
    separatorLine->setObjectName(frameObjectName);
    separatorLine->setContentsMargins(0, 0, 0, 0);

    auto* sectionLayout = new QVBoxLayout(this);
    sectionLayout->setContentsMargins(3, 0, 3, 0);
    sectionLayout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    // Mirrors the whole row: the widgets are added in the same order below, but the arrow ends up
    // at the right edge.
    if (options.arrowSide)
        header->setDirection(QBoxLayout::RightToLeft);

    headerToolBar = new QToolBar(QStringLiteral("RollUpToolBar"));
    headerToolBar->setContentsMargins(0, 0, 0, 0);
    headerToolBar->setIconSize(QSize(16, 16));

    // Takes the spare width of the header through its stretch of 1. In a collapsible section it is
    // connected like the arrow, so a click on the blank part of the header folds the section as
    // well.
    auto* filler = new QToolButton(this);
    filler->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    filler->setVisible(true);
    filler->setObjectName(QStringLiteral("RollUpButton"));
    filler->setMinimumWidth(1);
    filler->setStyleSheet(QLatin1String(kHeaderButtonStyle));

    // A section that cannot collapse gets no arrow, and applyState() uses the missing arrow to
    // recognise it.
    if (options.collapsible) {
        arrowButton = new QToolButton;
        arrowButton->setObjectName(QStringLiteral("RollUpButton"));
        arrowButton->setContentsMargins(0, 3, 0, 0);
        arrowButton->setAutoRaise(true);
        arrowButton->setStyleSheet(QLatin1String(kHeaderButtonStyle));
        arrowButton->setIcon(expandedIcon);
    }

    titleButton = new QToolButton;
    // A button reads "&" as a mnemonic marker: "B&W Conversion" must show as written.
    titleButton->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    titleButton->setObjectName(QStringLiteral("RollUpButton"));
    titleButton->setContentsMargins(0, 0, 0, 0);
    // Kept as the normal look, which updateTitleLook() puts back after a grey phase.
    titleStyleSheet = InterfaceFont::fontSizeStyleSheet(QStringLiteral("*"), titleSizeClass,
                                                        QStringLiteral("border:none; background:transparent;"));
    titleButton->setStyleSheet(titleStyleSheet);

    auto* gap = new QLabel;
    gap->setMaximumWidth(1);

    if (arrowButton)
        header->addWidget(arrowButton, 0, Qt::AlignLeft);
    header->addWidget(titleButton, 0, options.arrowSide ? Qt::AlignRight : Qt::AlignLeft);
    header->addWidget(gap);
    header->addWidget(filler, 1);
    header->addWidget(headerToolBar, 0, Qt::AlignRight);

    sectionLayout->addLayout(header);
    if (options.arrowSide)
        sectionLayout->setAlignment(header, Qt::AlignRight);
    sectionLayout->addWidget(contentFrame);
    if (options.collapsible)
        sectionLayout->addWidget(separatorLine);
    else {
        // The line is not in the layout here, so it needs the section as parent to be destroyed
        // with it.
        separatorLine->setParent(this);
        separatorLine->hide();
    }

    if (options.collapsible) {
        connect(filler, &QToolButton::clicked, this, &VxRollUpControl::ShowHideChildren);
        connect(arrowButton, &QToolButton::clicked, this, &VxRollUpControl::ShowHideChildren);
        connect(titleButton, &QToolButton::clicked, this, &VxRollUpControl::ShowHideChildren);
    }
    if (options.hasSwitch) {
        onOffSwitch = new CheckboxControl(options.switchKey, switchIcon(), options.switchToolTip);
        // A change of the switch goes through OnOffChanged(), which updates the look before it
        // forwards the value.
        connect(onOffSwitch, &ParameterControl::ValueChanged, this, &VxRollUpControl::OnOffChanged);
        headerToolBar->addWidget(onOffSwitch);
    }
    if (options.hasResetButton) {
        resetButton = new QToolButton;
        resetButton->setAutoRaise(true);
        resetButton->setToolTip(tr("Reset controls in this panel to their default state"));
        resetButton->setIcon(resetIcon());
        connect(resetButton, &QToolButton::clicked, this, &VxRollUpControl::Reset);
        headerToolBar->addWidget(resetButton);
    }

    // Comes last because applyState() needs the content frame, the line and the arrow to exist.
    const bool state = readStoredState();
    applyState(state);
    uiStateValues()[QStringLiteral("%1 RollUp state").arg(analyticsName)] =
        state ? QStringLiteral("On") : QStringLiteral("Off");
}

VxRollUpControl::~VxRollUpControl() = default;

// Without a stored value the section's own default decides. Group and key must be the same as in
// ShowHideChildren(), or a saved state is never found.
bool VxRollUpControl::readStoredState() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    if (!settings.contains(stateKey))
        return expandedByDefault;
    return settings.value(stateKey, expandedByDefault).toBool();
}

void VxRollUpControl::applyState(bool state)
{
    expanded = state;
    // A section without an arrow shows its content whatever state was stored, since the user would
    // have no way to open it.
    if (!arrowButton) {
        contentFrame->show();
        return;
    }
    contentFrame->setVisible(state);
    // The line stands in for the content: it shows only while the section is folded.
    separatorLine->setVisible(!state);
    arrowButton->setIcon(state ? expandedIcon : collapsedIcon);
}

void VxRollUpControl::AddWidget(QWidget* widget)
{
    contentLayout->addWidget(widget);
    // The state is read from the settings again, so a change saved meanwhile by a section with the
    // same key takes effect here.
    applyState(readStoredState());
}

void VxRollUpControl::AddWidgetCentered(QWidget* widget)
{
    contentLayout->addWidget(widget, 0, Qt::AlignCenter);
    applyState(readStoredState());
}

void VxRollUpControl::AddSpacing(int pixels)
{
    contentLayout->addSpacing(pixels);
}

// The tool bar takes ownership of the widget. Use the returned action to show or hide it, as a
// tool bar controls visibility through the action.
QAction* VxRollUpControl::AddToolBarWidget(QWidget* widget)
{
    return headerToolBar->addWidget(widget);
}

// Reset() only compares this pointer with the controls it found. Controls nested inside an
// excluded one may be listed separately and are then still reset.
void VxRollUpControl::ExcludeFromReset(ParameterControl* control)
{
    excludedFromReset.insert(control);
}

// Reports the switch's keys only; the keys of controls in the content are not included.
QVector<int> VxRollUpControl::GetKeys() const
{
    if (onOffSwitch)
        return onOffSwitch->GetKeys();
    return {};
}

void VxRollUpControl::SetValueWithKey(int key, QVariant value)
{
    // The switch re-emits a real change, which reaches OnOffChanged and so
    // greys the content even while the window blocks this section's signals.
    if (!onOffSwitch)
        return;
    // Must come before the check below, which reads the switch's own state and not the value
    // passed in.
    onOffSwitch->SetValueWithKey(key, value);
    // The switch emits only on a real change; a section built unchecked and
    // shown "off" must still grey its content.
    if (GetKeys().contains(key))
        applyOnOff(onOffSwitch->isChecked());
}

void VxRollUpControl::ShowHideChildren()
{
    // Flips the stored state, not the expanded field. With nothing stored and a default of
    // expanded, the first click gives false, hides the content and saves false; the second reads
    // that and opens it again.
    const bool state = !readStoredState();
    applyState(state);
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(stateKey, state);
    settings.endGroup();
    countUiUsage(
        QStringLiteral("%1 RollUp %2").arg(analyticsName, state ? QStringLiteral("shown") : QStringLiteral("hidden")));
    // Sent after the state is applied and saved, so a receiver that reads either one finds the new
    // state.
    emit VisibilityToggled(state, this);
}

void VxRollUpControl::applyGreyTitle()
{
    // Replacing the style sheet can change the button's font, so a copy is taken first and set
    // again afterwards.
    const QFont font = titleButton->font();
    titleButton->setStyleSheet(
        InterfaceFont::fontSizeStyleSheet(QStringLiteral("QToolButton"), titleSizeClass,
                                          QStringLiteral(" color: gray; border:none; background: transparent ")) +
        QStringLiteral("QToolButton QWidget { color: black;}"));
    titleButton->setFont(font);
}

void VxRollUpControl::updateTitleLook()
{
    // The title is grey while at least one reason holds. Dim the section, switch it off, then end
    // the dimming: switchedOff keeps it grey, and only switching on brings the normal look back.
    const bool grey = switchedOff || dimmed;
    if (grey == titleGrey)
        return;
    if (grey) {
        // Only the normal look is remembered, so switching off while dimmed
        // (or the reverse) never brings the grey look back as "normal".
        titleStyleSheet = titleButton->styleSheet();
        applyGreyTitle();
    } else if (!titleStyleSheet.isNull()) {
        titleButton->setStyleSheet(titleStyleSheet);
    }
    titleGrey = grey;
}

void VxRollUpControl::applyOnOff(bool on)
{
    // Only the content is disabled, not the header, so the switch stays usable to turn the section
    // on again.
    contentFrame->setEnabled(on);
    if (resetButton)
        resetButton->setEnabled(on);
    switchedOff = !on;
    updateTitleLook();
}

void VxRollUpControl::OnOffChanged(int key, QVariant value)
{
    // The look is updated first and does not depend on the signals. The undo step follows
    // ValueChanged, so directly connected receivers have handled the new value by then.
    applyOnOff(value.toBool());
    emit ValueChanged(key, value);
    emit AddUndoStep();
}

// Unlike switching off, dimming leaves the content enabled and affects only the reset button and
// the title.
void VxRollUpControl::SetDimmed(bool dim)
{
    if (resetButton)
        resetButton->setEnabled(!dim);
    dimmed = dim;
    updateTitleLook();
}

void VxRollUpControl::Reset()
{
    // Sent before the controls are collected, so receivers run ahead of the reset and controls
    // they add or remove are taken into account.
    emit ResetWasPressed();
    QList<ParameterControl*> controls;
    collectControls(contentFrame, controls);
    for (ParameterControl* control : controls) {
        if (!excludedFromReset.contains(control))
            control->ResetToDefaults();
    }
    countUiUsage(QStringLiteral("%1 reset").arg(analyticsName));
    // The reset is one edit of the panel: the user undoes it in one step.
    emit AddUndoStep();
}

// Gives a layout the same frame structure as a section's content, for use without a header. The
// margins are cleared here because buildFrame() leaves the given layout's margins as they are. The
// caller must give the returned frame a parent.
QFrame* wrapLayoutInFrame(const QString& name, QLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    return buildFrame(name, layout);
}

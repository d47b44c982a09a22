#pragma once

#include "ui/controls/ParameterControl.h"

#include <QIcon>
#include <QSet>
#include <QString>

class CheckboxControl;
class QAction;
class QFrame;
class QLayout;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// How the window wants one panel section; read once by the constructor.
struct RollUpOptions
{
    RollUpOptions() = default;
    // A section without an on/off switch.
    explicit RollUpOptions(bool expanded)
        : expandedByDefault(expanded)
    {
    }
    // A section whose header switch edits switchKey.
    RollUpOptions(bool expanded, int key, const QString& toolTip)
        : expandedByDefault(expanded)
        , switchToolTip(toolTip)
        , hasSwitch(true)
        , switchKey(key)
    {
    }

    bool collapsible = true;                                 // arrow, header click toggles, separator while collapsed
    bool expandedByDefault = false;                          // used while no state is stored for the section
    bool arrowSide = true;                                   // header runs right to left, collapsed arrow points left
    QString frameObjectName = QStringLiteral("RollUpFrame"); // the style sheet draws by it
    int titleSizeClass = 1;                                  // font size level of the title
    bool hasResetButton = true;
    QString switchToolTip;
    bool hasSwitch = false;
    int switchKey = 0; // parameter key of the on/off switch
};

// One collapsible section of the control panel: a header with the arrow, the
// title, an optional on/off switch for the panel's effect and an optional
// reset button, and the content frame with the panel's controls.
//
// The section is a parameter control whose only key is its switch's, so
// switching an effect off is an ordinary undoable change. Its expanded state
// is kept in the preferences per translated title, so each interface
// language keeps its own.
class VxRollUpControl : public ParameterControl
{
    Q_OBJECT
public:
    VxRollUpControl(const QString& title, const QString& analyticsName, QWidget* parent,
                    const RollUpOptions& options = RollUpOptions());
    ~VxRollUpControl() override;

    void AddWidget(QWidget* widget);
    void AddWidgetCentered(QWidget* widget);
    void AddSpacing(int pixels);
    QVBoxLayout* ContentLayout() const { return contentLayout; }
    QFrame* ContentFrame() const { return contentFrame; }
    QAction* AddToolBarWidget(QWidget* widget);
    // The panel reset skips this control (the film type of the Basic panel).
    void ExcludeFromReset(ParameterControl* control);
    bool IsExpanded() const { return expanded; }
    // Greys the title and disables the reset button; content and switch stay.
    // The reset button follows the last of SetDimmed and the switch.
    void SetDimmed(bool dim);

    QVector<int> GetKeys() const override;

    // The preference key of the expanded state: "Lumetra::<title>::visible"
    // in the group "FilterDialog".
    QString StateKey() const { return stateKey; }
    QToolButton* TitleButton() const { return titleButton; }
    QToolButton* ResetButton() const { return resetButton; }
    QToolButton* ArrowButton() const { return arrowButton; }
    QFrame* SeparatorLine() const { return separatorLine; }
    CheckboxControl* OnOffSwitch() const { return onOffSwitch; }

signals:
    void VisibilityToggled(bool visible, VxRollUpControl* control);
    // At the start of a panel reset, before any control changes.
    void ResetWasPressed();
    void AddUndoStep();

public slots:
    void ShowHideChildren();
    void SetValueWithKey(int key, QVariant value) override;
    void OnOffChanged(int key, QVariant value);
    // Resets every control of the content, nested ones included, except the
    // excluded ones and the switch; ends with one undo step.
    void Reset();

private:
    bool readStoredState() const;
    void applyState(bool state);
    void applyGreyTitle();
    void updateTitleLook();
    void applyOnOff(bool on);

    QToolButton* arrowButton = nullptr;
    QIcon expandedIcon;
    QIcon collapsedIcon;
    QString stateKey;
    QToolBar* headerToolBar = nullptr;
    QFrame* contentFrame = nullptr;
    QFrame* separatorLine = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    bool expandedByDefault = false;
    QString frameObjectName;
    QString analyticsName;
    QToolButton* titleButton = nullptr;
    QString titleStyleSheet;
    int titleSizeClass = 1;
    CheckboxControl* onOffSwitch = nullptr;
    QSet<ParameterControl*> excludedFromReset;
    bool expanded = false;
    // The title is grey while the switch is off or the section is dimmed.
    bool switchedOff = false;
    bool dimmed = false;
    bool titleGrey = false;
    QToolButton* resetButton = nullptr;
};

Q_DECLARE_METATYPE(VxRollUpControl*)

// A frame built like a section's content frame, for a panel area without a
// header: frame `name` > widget `name`+"Widget" > layout (margins 0).
QFrame* wrapLayoutInFrame(const QString& name, QLayout* layout);

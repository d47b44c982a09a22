#pragma once

#include <QComboBox>

class QAction;
class QMenu;

// The combo box of a panel preset group: one item, the current preset's
// name; it pops up the group's preset menu instead of a list, and Up and
// Down step through the presets of that menu.
class PresetComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PresetComboBox(QWidget* parent = nullptr);

    void setPresetMenu(QMenu* menu);
    QMenu* presetMenu() const { return menu; }
    void setCurrentAction(QAction* action) { currentAction = action; }
    QAction* CurrentAction() const { return currentAction; }
    bool PopupShown() const { return popupShown; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;

signals:
    void menuExpanded();
    void menuCollapsed();
    void movetoItem(QAction* action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu = nullptr;
    QAction* currentAction = nullptr;
    bool popupShown = false;
    int reopenAfter = -1;
};

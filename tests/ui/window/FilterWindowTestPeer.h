#pragma once

#include "ui/window/FilterWindow.h"

#include <memory>

// What the window tests read and set inside a FilterWindow: its parts and
// its state, which the window keeps private. The window's parts come back
// as pointers; plain values and lists as references, so a test can set them.
class FilterWindowTestPeer
{
public:
    explicit FilterWindowTestPeer(FilterWindow* window)
        : w(window)
    {
    }

    // Menus and actions.
    QMenuBar* menuBar() const { return w->m_menuBar; }
    QMenu* editMenu() const { return w->m_editMenu; }
    QAction* clearStyleAction() const { return w->m_clearStyleAction; }
    QAction* reloadStyleAction() const { return w->m_reloadStyleAction; }
    QAction* hiDpiAction() const { return w->m_hiDpiAction; }

    // The navigator's zoom actions.
    QAction* zoomFitAction() const { return w->m_zoomFitAction; }
    QAction* zoomOneToOneAction() const { return w->m_zoomOneToOneAction; }
    QAction* gridAction() const { return w->m_gridAction; }

    // The split modes.
    QAction** splitModeActions() const { return w->m_splitModeActions; }
    QToolButton* splitModeButton() const { return w->m_splitModeButton; }
    int& splitMode() const { return w->m_splitMode; }

    // The buttons under the control pane.
    QPushButton* revertButton() const { return w->m_revertButton; }
    QPushButton* okButton() const { return w->m_okButton; }
    QPushButton* exitButton() const { return w->m_exitButton; }

    // The panes, the navigator and the notices.
    ControlLayoutWidget* controlLayout() const { return w->m_controlLayout; }
    PaneAutoHide* rightPane() const { return w->m_rightPane; }
    QWidget* rightPaneWidget() const { return w->m_rightPaneWidget; }
    ThumbnailWidget* navigator() const { return w->m_navigator; }
    NotificationPanel* notificationPanel() const { return w->m_notificationPanel; }

    // The preset browser and the thumbnail size slider's action.
    SettingsWidget* settingsWidget() const { return w->m_settingsWidget; }
    QAction* thumbnailSizeSliderAction() const { return w->m_thumbnailSizeSliderAction; }

    // The current set, the controls by key and the undo list.
    MediaParamsPtr& currentParams() const { return w->m_currentParams; }
    QMultiMap<int, ParameterControl*>& controlsByKey() const { return w->m_controlsByKey; }
    QMap<int, QList<ParameterControl*>>& controlListsByKey() const { return w->m_controlListsByKey; }
    QList<MediaParams>& undoList() const { return w->m_undoList; }
    int& undoIndex() const { return w->m_undoIndex; }

    // Flags of the window.
    bool& modified() const { return w->m_modified; }
    bool& openingHelp() const { return w->m_openingHelp; }
    bool& rejecting() const { return w->m_rejecting; }
    bool& tooltipsEnabled() const { return w->m_tooltipsEnabled; }
    bool& zoomedToFit() const { return w->m_zoomedToFit; }

private:
    FilterWindow* w;
};

inline FilterWindowTestPeer peer(FilterWindow* window)
{
    return FilterWindowTestPeer(window);
}

// Checks that hold a const window read through the same peer.
inline FilterWindowTestPeer peer(const FilterWindow* window)
{
    return FilterWindowTestPeer(const_cast<FilterWindow*>(window));
}

template <class Window>
FilterWindowTestPeer peer(const std::shared_ptr<Window>& window)
{
    return FilterWindowTestPeer(window.get());
}

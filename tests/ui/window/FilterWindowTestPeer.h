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

    QAction* clearStyleAction() const { return w->m_clearStyleAction; }
    ControlLayoutWidget* controlLayout() const { return w->m_controlLayout; }
    QMap<int, QList<ParameterControl*>>& controlListsByKey() const { return w->m_controlListsByKey; }
    QMultiMap<int, ParameterControl*>& controlsByKey() const { return w->m_controlsByKey; }
    MediaParamsPtr& currentParams() const { return w->m_currentParams; }
    QMenu* editMenu() const { return w->m_editMenu; }
    QPushButton* exitButton() const { return w->m_exitButton; }
    QAction* gridAction() const { return w->m_gridAction; }
    QAction* hiDpiAction() const { return w->m_hiDpiAction; }
    QMenuBar* menuBar() const { return w->m_menuBar; }
    bool& modified() const { return w->m_modified; }
    ThumbnailWidget* navigator() const { return w->m_navigator; }
    NotificationPanel* notificationPanel() const { return w->m_notificationPanel; }
    QPushButton* okButton() const { return w->m_okButton; }
    bool& openingHelp() const { return w->m_openingHelp; }
    bool& rejecting() const { return w->m_rejecting; }
    QAction* reloadStyleAction() const { return w->m_reloadStyleAction; }
    QPushButton* revertButton() const { return w->m_revertButton; }
    PaneAutoHide* rightPane() const { return w->m_rightPane; }
    QWidget* rightPaneWidget() const { return w->m_rightPaneWidget; }
    SettingsWidget* settingsWidget() const { return w->m_settingsWidget; }
    int& splitMode() const { return w->m_splitMode; }
    QAction** splitModeActions() const { return w->m_splitModeActions; }
    QToolButton* splitModeButton() const { return w->m_splitModeButton; }
    QAction* thumbnailSizeSliderAction() const { return w->m_thumbnailSizeSliderAction; }
    bool& tooltipsEnabled() const { return w->m_tooltipsEnabled; }
    int& undoIndex() const { return w->m_undoIndex; }
    QList<MediaParams>& undoList() const { return w->m_undoList; }
    QAction* zoomFitAction() const { return w->m_zoomFitAction; }
    QAction* zoomOneToOneAction() const { return w->m_zoomOneToOneAction; }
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

/*
 * Tells the scene the pointer left, then lets Qt handle the event.
 */
#include "ui/presets/SettingsView.h"

#include "ui/presets/SettingsScene.h"

void SettingsView::leaveEvent(QEvent* event)
{
    if (auto* settings = qobject_cast<SettingsScene*>(scene()))
        settings->hoverLeft();
    QGraphicsView::leaveEvent(event);
}

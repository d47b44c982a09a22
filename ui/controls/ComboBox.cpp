/*
 * Wraps the combo box so that a lost selection is answered by selecting the remembered entry
 * again, and adds a variant that hands certain keys to its parent before the list can search with
 * them.
 */
#include "ui/controls/ComboBox.h"

#include <QCoreApplication>
#include <QKeyEvent>

ComboBox::ComboBox()
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ComboBox::sanitize);
}

void ComboBox::sanitize(int new_index)
{
    if (new_index == -1) {
        // setCurrentIndex signals again and re-enters this slot with the restored index, so
        // listeners hear that index and not the -1.
        if (lastIndex != -1 && lastIndex < count())
            setCurrentIndex(lastIndex);
        return;
    }
    lastIndex = new_index;
    emit sanitizedCurrentIndexChanged(new_index);
}

void ComboBoxKeyReject::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool shortcut = (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_B || key == Qt::Key_E ||
                          key == Qt::Key_M || key == Qt::Key_O || key == Qt::Key_BracketLeft ||
                          key == Qt::Key_BracketRight;
    // A held key's repeats go to the list, so one press triggers a shortcut once.
    if (shortcut && !event->isAutoRepeat()) {
        // The control ignores keys, so the press travels on up to the window.
        if (parentWidget())
            QCoreApplication::sendEvent(parentWidget(), event);
        event->accept();
        return;
    }
    ComboBox::keyPressEvent(event);
}

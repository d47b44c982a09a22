#pragma once

#include <QComboBox>

// A combo box that never stays without a current entry once it had one:
// losing the current entry (-1) brings the last valid one back.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    ComboBox();

signals:
    void sanitizedCurrentIndexChanged(int index);

public slots:
    void sanitize(int new_index);

private:
    int lastIndex = -1;
};

// The list of a list box control: the window's one-key shortcuts (digits,
// B, E, M, O, [ and ]) go on to the window instead of searching the list.
class ComboBoxKeyReject : public ComboBox
{
    Q_OBJECT
public:
    using ComboBox::ComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include <QList>
#include <QVBoxLayout>

class QHBoxLayout;

// The header row and content of a panel preset group: the header stays,
// widgets that are not always visible would hide while the layout is closed
// (it is open from construction and stays so).
class DisclosureLayout : public QVBoxLayout
{
public:
    explicit DisclosureLayout(int identifier);

    void AddWidget(QWidget* widget, bool alwaysVisible);
    void setHeaderLayout(QHBoxLayout* header);
    QVBoxLayout* ContentLayout() const { return contentLayout; }
    int Identifier() const { return identifier; }

private:
    int identifier;
    QHBoxLayout* headerLayout = nullptr;
    QVBoxLayout* contentLayout;
    bool open = true;
    QList<QWidget*> widgets;
    QList<bool> alwaysVisible;
};

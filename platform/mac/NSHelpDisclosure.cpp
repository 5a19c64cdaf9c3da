#include "NSHelpDisclosure.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidget>

void NSHelpDisclosure::showHelp(QWidget* helpArea, bool shown)
{
    if (!helpArea) return;
    helpArea->setVisible(shown);
    QWidget* window = helpArea->window();
    if (window->layout()) window->layout()->activate();
    // Hidden help gives its height back; the window shrinks to the rest and grows again when shown.
    window->setMinimumSize(0, 0);
    window->adjustSize();
}

void NSHelpDisclosure::attach(QAbstractButton* button, QWidget* helpArea, bool shown)
{
    if (!button || !helpArea) return;
    button->setCheckable(true);
    button->setChecked(shown);
    QObject::connect(button, &QAbstractButton::toggled, helpArea,
                     [helpArea](bool on) { showHelp(helpArea, on); });
    showHelp(helpArea, shown);
}

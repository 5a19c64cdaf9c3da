#include "NSHelpDisclosure.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidget>

void NSHelpDisclosure::showHelp(QWidget* helpArea, bool shown)
{
    if (!helpArea) return;
    helpArea->setVisible(shown);
    QWidget* window = helpArea->window();
    // Hidden help gives its height back; the window shrinks to the rest and grows again when shown.
    // The window takes its layout's size whole (adjustSize would cap it at part of the screen).
    if (window->layout()) window->layout()->activate();
    window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()));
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

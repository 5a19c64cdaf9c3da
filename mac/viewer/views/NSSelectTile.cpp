/*
 * Runs a small dialog that lets the user pick a tile and hands the zero-based choice back to the
 * caller. chooseTile builds the controller, gives it the view and blocks in runModal. The buttons
 * record closeCode and close the window, and windowWillClose ends the modal loop with that code.
 * Each change of the combo box goes to the view at once, before OK.
 */
#include "NSSelectTile.h"

#include "NSApplication.h"
#include "NSViewSeries.h"

#include <QAbstractButton>

NSSelectTile::NSSelectTile(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectTile::windowDidLoad()
{
    closeCode = 0;
    if (viewSeries) setNumberOfTiles_Active(viewSeries->getTilesCount(), viewSeries->getActiveTile());
    if (auto* combo = outlet<NSComboBox>("comboTile")) combo->setAction([this] { onComboChanged(); });
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QAbstractButton>("buttonCancel"))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { onButtonCancel(); });
}

void NSSelectTile::setNumberOfTiles_Active(long count, long active)
{
    auto* combo = outlet<NSComboBox>("comboTile");
    if (!combo) return;
    combo->removeAllItems();
    for (long i = 1; i <= count; ++i) combo->addItemWithObjectValue(QString::asprintf("%ld", i));
    // The items read from 1 but are selected from 0: active 2 selects the item "3", and
    // getActiveTile later returns 2.
    combo->selectItemAtIndex(active);
}

void NSSelectTile::onComboChanged()
{
    if (viewSeries) viewSeries->setTemporaryActiveTile(getActiveTile());
}

long NSSelectTile::getActiveTile() const
{
    const auto* combo = outlet<NSComboBox>("comboTile");
    return combo ? long(combo->indexOfSelectedItem()) : -1;
}

void NSSelectTile::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSSelectTile::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSelectTile::windowWillClose()
{
    // Stops the modal loop only if this window is the one running it.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectTile::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}

long NSSelectTile::chooseTile(NSViewSeries& view)
{
    NSSelectTile chooser;
    chooser.setSeriesView(&view);
    if (chooser.runModal() != 1) return -1;
    return chooser.getActiveTile();
}

/*
 * Shows a borrowed palette twice, as a colour strip and as table rows, and blocks the caller until
 * the window closes. The palette must be set first, since loading passes the pointer and size on
 * to both views.
 */
#include "NSViewPalette.h"

#include "NSApplication.h"
#include "NSPaletteView.h"
#include "TablePalette.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

NSViewPalette::NSViewPalette(NSString nibName)
    : NSWindowController(std::move(nibName)), m_table(std::make_unique<TablePalette>())
{
}

NSViewPalette::~NSViewPalette() = default;

void NSViewPalette::setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size)
{
    pPalette = palette;
    // A null palette forces the size to 0, so no entry is ever read through it.
    nPaletteSize = palette ? size : 0;
}

NSPaletteView* NSViewPalette::viewPalette() const
{
    return outlet<NSPaletteView>("viewPalette");
}

void NSViewPalette::windowDidLoad()
{
    // Set on loading rather than by OK, so either way of closing returns 1; 0 is left for a window
    // that failed to load.
    closeCode = 1;
    if (NSPaletteView* strip = viewPalette()) strip->setPalette_ofSize(pPalette, nPaletteSize);
    m_table->setPalette_ofSize(pPalette, nPaletteSize);
    if (auto* table = outlet<QTableView>("tableView"))
    {
        // The view doesn't take ownership of the model; m_table keeps it.
        table->setModel(m_table.get());
        table->verticalHeader()->hide();
    }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
}

void NSViewPalette::onButtonOK()
{
    close();
}

void NSViewPalette::windowWillClose()
{
    NSApplication::sharedApplication()->stopModalWithCode(closeCode);
}

NSModalResponse NSViewPalette::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApplication::sharedApplication()->runModalForWindow(w);
}

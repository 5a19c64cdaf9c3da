/*
 * Fills two lists with the frame numbers of a series, keeps the chosen pair in order while the
 * user edits, and writes it to the series only on OK. runModal loads the window and blocks; either
 * button sets closeCode and closes, and windowWillClose turns that code into the result of
 * runModal. The lists are filled once, at load, so the series must be known by then.
 */
#include "NSSetFrameRange.h"

#include "CDicomSeries.h"
#include "NSApplication.h"
#include "NSComboBox.h"

#include <QAbstractButton>

NSSetFrameRange::NSSetFrameRange(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSetFrameRange::windowDidLoad()
{
    closeCode = 0;
    auto* from = outlet<NSComboBox>("comboFromFrame");
    auto* to = outlet<NSComboBox>("comboToFrame");
    if (from && to && pSeries)
    {
        const unsigned long frames = pSeries->GetFrameCount();
        QStringList items;
        items.reserve(qsizetype(frames));
        // Item text, list position and frame index are the same 0-based number, so 20 frames give
        // 0 to 19 and the selected index needs no conversion.
        for (unsigned long i = 0; i < frames; ++i) items << QString::asprintf("%ld", long(i));
        from->addItemsWithObjectValues(items);
        to->addItemsWithObjectValues(items);
        from->selectItemAtIndex(NSInteger(pSeries->GetFrameRangeFrom()));
        to->selectItemAtIndex(NSInteger(pSeries->GetFrameRangeTo()));
    }
    if (from) from->setAction([this] { onComboFromFrameChanged(); });
    if (to) to->setAction([this] { onComboToFrameChanged(); });
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QAbstractButton>("buttonCancel"))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { onButtonCancel(); });
}

// With 3 to 8 chosen, moving the start to 10 pulls the end to 10.
void NSSetFrameRange::onComboFromFrameChanged()
{
    auto* from = outlet<NSComboBox>("comboFromFrame");
    auto* to = outlet<NSComboBox>("comboToFrame");
    if (from && to && to->indexOfSelectedItem() < from->indexOfSelectedItem())
        to->selectItemAtIndex(from->indexOfSelectedItem());
}

// The mirror case: with 3 to 8 chosen, an end of 1 pulls the start to 1.
void NSSetFrameRange::onComboToFrameChanged()
{
    auto* from = outlet<NSComboBox>("comboFromFrame");
    auto* to = outlet<NSComboBox>("comboToFrame");
    if (from && to && to->indexOfSelectedItem() < from->indexOfSelectedItem())
        from->selectItemAtIndex(to->indexOfSelectedItem());
}

void NSSetFrameRange::onButtonOK()
{
    auto* from = outlet<NSComboBox>("comboFromFrame");
    auto* to = outlet<NSComboBox>("comboToFrame");
    // A series without frames has empty lists: there is no range to set.
    if (pSeries && from && to && from->indexOfSelectedItem() >= 0 && to->indexOfSelectedItem() >= 0)
    {
        pSeries->SetFrameRangeFrom((unsigned long)from->indexOfSelectedItem());
        pSeries->SetFrameRangeTo((unsigned long)to->indexOfSelectedItem());
    }
    // Set before close(), which leads to windowWillClose, where the code is read.
    closeCode = 1;
    close();
}

void NSSetFrameRange::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSetFrameRange::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSetFrameRange::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // Cleared for each run, so the close box returns 0 even after an earlier OK.
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}

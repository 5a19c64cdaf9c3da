/*
 * Offers the frame indexes from 0 to count - 1 in a combo box and reports the chosen one.
 * initWithFrameCount_andActiveFrame fills the box and belongs before runModal. OK reads the chosen
 * index into selected and stops the run with 1; Cancel and the close box stop it with 0 and leave
 * selected alone.
 */
#include "NSSelectFrame.h"

#include "NSApplication.h"
#include "NSComboBox.h"

#include <QAbstractButton>

NSSelectFrame::NSSelectFrame(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectFrame::windowDidLoad()
{
    if (auto* ok = outlet<QAbstractButton>("buttonOK"))
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { buttonOK(); });
    if (auto* cancel = outlet<QAbstractButton>("buttonCancel"))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { buttonCancel(); });
}

void NSSelectFrame::initWithFrameCount_andActiveFrame(unsigned long long count, int active)
{
    // Called for its effect: the window has to be loaded before the combo box can be looked up.
    window();
    auto* combo = outlet<NSComboBox>("comboFrames");
    selected = active;
    if (!combo) return;
    combo->removeAllItems();
    QStringList items;
    items.reserve(qsizetype(count));
    // Text and position are the same number, so the selected index is the frame itself: a count of
    // 3 gives 0, 1 and 2, each padded to four places.
    for (unsigned long long i = 0; i < count; ++i)
        items << QString::asprintf("%4llu", i);
    combo->addItemsWithObjectValues(items);
    combo->selectItemAtIndex(selected);
}

void NSSelectFrame::buttonOK()
{
    const auto* combo = outlet<NSComboBox>("comboFrames");
    selected = combo ? int(combo->indexOfSelectedItem()) : -1;
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

void NSSelectFrame::buttonCancel()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(0);
}

void NSSelectFrame::windowWillClose()
{
    // Without this the close box would leave the run waiting on a window no longer shown.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(0);
}

NSModalResponse NSSelectFrame::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

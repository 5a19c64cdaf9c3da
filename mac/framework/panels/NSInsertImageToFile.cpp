/*
 * Runs a modal panel in which four radio buttons choose one insert position, kept in nSelection as
 * an index from 0 to 3. A click goes through onRadio, which stores the index and redraws all four
 * buttons through CheckOnly. Nothing here sets closeCode to 0, so a run that took place ends with
 * 1.
 */
#include "NSInsertImageToFile.h"

#include "NSApplication.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
// The order is the meaning: an index here is also the value of nSelection that callers receive, so
// reordering the names changes the answers.
constexpr const char* kRadios[4] = {"radioBeforeFirst", "radioBeforeCurrent", "radioAfterCurrent",
                                    "radioAfterLast"};
}

NSInsertImageToFile::NSInsertImageToFile(NSString nibName) : NSWindowController(std::move(nibName)) {}

QRadioButton* NSInsertImageToFile::radioBeforeFirst() const
{
    return outlet<QRadioButton>(kRadios[0]);
}
QRadioButton* NSInsertImageToFile::radioBeforeCurrent() const
{
    return outlet<QRadioButton>(kRadios[1]);
}
QRadioButton* NSInsertImageToFile::radioAfterCurrent() const
{
    return outlet<QRadioButton>(kRadios[2]);
}
QRadioButton* NSInsertImageToFile::radioAfterLast() const
{
    return outlet<QRadioButton>(kRadios[3]);
}

void NSInsertImageToFile::windowDidLoad()
{
    for (long i = 0; i < 4; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i]))
        {
            radio->setAutoExclusive(false); // the panel alone decides which one is on
            QObject::connect(radio, &QRadioButton::clicked, this, [this, i] { onRadio(i); });
        }
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { buttonOK(); });
    // A one-frame file has no first and last apart from its current frame; the selection stays 0
    // until a radio is clicked, and 0 and 1 both put the pictures before that frame.
    CheckOnly(bIsSingleFrame ? 1 : 0);
    if (auto* r = radioBeforeFirst()) r->setEnabled(!bIsSingleFrame);
    if (auto* r = radioAfterLast()) r->setEnabled(!bIsSingleFrame);
}

void NSInsertImageToFile::CheckOnly(long index)
{
    // Sets every radio, including the one just clicked: without auto-exclusion a second click on a
    // checked radio would switch it off, and this switches it on again. setChecked does not emit
    // clicked, so onRadio is not entered again.
    for (long i = 0; i < 4; ++i)
        if (auto* radio = outlet<QRadioButton>(kRadios[i])) radio->setChecked(i == index);
}

void NSInsertImageToFile::onRadio(long index)
{
    if (index < 0 || index > 3) return;
    nSelection = index;
    CheckOnly(index);
}

void NSInsertImageToFile::buttonOK()
{
    closeCode = 1;
    close();
}

void NSInsertImageToFile::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSInsertImageToFile::runModal()
{
    QWidget* w = window();
    // Without a window nothing was asked, and 0 is returned.
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

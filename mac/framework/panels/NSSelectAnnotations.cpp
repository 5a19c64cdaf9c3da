/*
 * Shows six check boxes for the shared array g_arSelectAnnotations and writes them back to it on
 * OK. runModal loads the boxes from the array and then waits in the application's modal run. A
 * button sets closeCode and closes the window, and windowWillClose hands that code to the run.
 * Cancel and the close box leave the array as it was.
 */
#include "NSSelectAnnotations.h"

#include "NSApplication.h"

#include <QCheckBox>
#include <QPushButton>

bool g_arSelectAnnotations[6] = {true, true, true, true, true, true};

// Box i belongs to choice i of g_arSelectAnnotations, so the two orders must change together.
const char* const NSSelectAnnotations::kCheckBoxes[6] = {"checkAnnotations",    "checkTextsAndArrows",
                                                         "checkMeasurements",   "checkROIs",
                                                         "checkKeptSelections", "checkOverlays"};

NSSelectAnnotations::NSSelectAnnotations(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSelectAnnotations::windowDidLoad()
{
    closeCode = 0;
    for (int i = 0; i < 6; ++i)
        if (auto* box = outlet<QCheckBox>(kCheckBoxes[i])) box->setChecked(g_arSelectAnnotations[i]);
    if (auto* ok = outlet<QPushButton>("buttonOK"))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { onButtonOK(); });
    if (auto* cancel = outlet<QPushButton>("buttonCancel"))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { onButtonCancel(); });
}

void NSSelectAnnotations::onButtonOK()
{
    // A box missing from the window leaves its choice unchanged.
    for (int i = 0; i < 6; ++i)
        if (auto* box = outlet<QCheckBox>(kCheckBoxes[i])) g_arSelectAnnotations[i] = box->isChecked();
    closeCode = 1;
    close();
}

void NSSelectAnnotations::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSSelectAnnotations::windowWillClose()
{
    // The test keeps a close outside this window's own run from ending another window's run.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectAnnotations::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    // A 1 left by an earlier OK would otherwise make a later close box count as OK.
    closeCode = 0;
    // The boxes show the current choices each time the panel runs.
    for (int i = 0; i < 6; ++i)
        if (auto* box = outlet<QCheckBox>(kCheckBoxes[i])) box->setChecked(g_arSelectAnnotations[i]);
    return NSApp->runModalForWindow(w);
}

/*
 * Runs a modal panel of three check boxes. The buttons store their answer in closeCode and close
 * the window, and windowWillClose passes that code to EditorPanel::EndRun.
 */
#include "NSChangeUIDs.h"

#include "EditorPanelSupport.h"

#include <QCheckBox>

NSChangeUIDs::NSChangeUIDs(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSChangeUIDs::windowDidLoad()
{
    closeCode = 0;
    for (const char* name : {"checkSOPInstanceUID", "checkSeriesInstanceUID", "checkStudyInstanceUID"})
        if (auto* box = outlet<QCheckBox>(name)) box->setChecked(true);
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
}

bool NSChangeUIDs::Checked(const char* name) const
{
    // A box missing from the window counts as unchecked.
    const auto* box = outlet<QCheckBox>(name);
    return box && box->isChecked();
}

void NSChangeUIDs::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSChangeUIDs::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSChangeUIDs::windowWillClose()
{
    EditorPanel::EndRun(*this, closeCode);
}

NSModalResponse NSChangeUIDs::runModal()
{
    if (!window()) return 0;
    // Reset for each run, so the close box gives 0 even after an earlier OK.
    closeCode = 0;
    return EditorPanel::Run(*this);
}

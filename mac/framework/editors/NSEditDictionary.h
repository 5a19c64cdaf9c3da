// Edits an external dictionary file: its entries in a table, Insert through the
// add-entry panel, Delete of the selected entry, and OK writing the list back
// in place of the file. Lines it could not read are announced on opening, since
// OK does not write them back; a write that fails is reported and the panel
// stays open with the old file unchanged.
#pragma once

#include "CDicomHeader.h"
#include "NSWindowController.h"
#include "TableEditDictionary.h"

class NSEditDictionary : public NSWindowController
{
  public:
    explicit NSEditDictionary(NSString nibName = QStringLiteral("NSEditDictionary"));

    // Before the window loads, since loading reads the file.
    void setPathName(const NSString& path) { strPathName = path; }
    // 1 after a successful OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onButtonInsertRow();
    void onButtonDeleteRow();
    void onTableSelectionChanged() { enableDeleteRowButton(); }
    void onButtonHelp();
    void onButtonCancel();
    void onButtonOK();
    void readDictionary();
    void enableDeleteRowButton();

    long closeCode = 0;
    NSString strPathName;
    CDicomHeader clHeader; // the entries, in tag order
    TableEditDictionary tableEditDictionary;
    unsigned long unreadLines = 0; // of the file as read at loading

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Reload();
};

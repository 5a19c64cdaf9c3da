// Chooses a transfer syntax UID from those the core knows, with the chosen syntax's name beside the
// list; the RLE and the lossless JPEG syntaxes only when the caller allows them (TransferSyntaxChoice).
#pragma once

#include "NSComboBox.h"
#include "NSWindowController.h"
#include "TagSpecialPanels.h"

class NSTagTransferSyntax : public NSWindowController, public NSComboBoxDelegate
{
  public:
    explicit NSTagTransferSyntax(NSString nibName = QStringLiteral("NSTagTransferSyntax"));

    // Before the window loads: the position in the core's syntax table to preselect, -1 for none.
    void setSelection(long tablePosition) { nSelection = tablePosition; }
    // The selected item's position in the offered list, -1 when none is selected.
    long selection() const;
    // The selected item's UID; a null string when none is selected. Typed text is never returned.
    NSString getTransferSyntax() const;
    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onComboSelectionChanged();
    void onButtonOK();
    void onButtonCancel();
    void comboBoxSelectionDidChange(const NSNotification&) override { onComboSelectionChanged(); }

    long closeCode = 0;
    // Set before the window loads; later changes do not change the offered list.
    bool bSupportRLE = true;
    bool bSupportLossless = true;
    long nSelection = -1;
    TransferSyntaxChoice offered;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};

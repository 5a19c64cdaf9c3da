// Chooses a transfer syntax UID from those the core knows, with the chosen syntax's name beside the
// list; the RLE and the lossless JPEG syntaxes only when the caller allows them (TransferSyntaxChoice).
#pragma once

#include "NSTagChoicePanel.h"
#include "TagSpecialPanels.h"

// selection() is the selected item's position in the offered list, -1 when none is selected; runModal
// answers 1 after OK, 0 after Cancel or the close box.
class NSTagTransferSyntax : public NSTagChoicePanel
{
  public:
    explicit NSTagTransferSyntax(NSString nibName = QStringLiteral("NSTagTransferSyntax"));

    // Before the window loads: the position in the core's syntax table to preselect, -1 for none.
    void setSelection(long tablePosition) { nSelection = tablePosition; }
    // The selected item's UID; a null string when none is selected. Typed text is never returned.
    NSString getTransferSyntax() const;
    void onComboSelectionChanged() override;

    // Set before the window loads; later changes do not change the offered list.
    bool bSupportRLE = true;
    bool bSupportLossless = true;
    TransferSyntaxChoice offered;

  protected:
    void windowDidLoad() override;
};

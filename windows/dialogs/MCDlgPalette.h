// Shows the colour palette of an image: a strip of all its colours and a table of every entry's index,
// red, green and blue values with a swatch.
#pragma once

#include "MCDialogEx.h"
#include "MCDrawnButton.h"
#include "MCListColor.h"

class MCImage;
struct tagINVRGBQUAD;

class MCDlgPalette : public MCDialogEx
{
  public:
    MCDlgPalette();
    BOOL OnInitDialog() override;
    void OnHelp();
    // The strip's drawing: one vertical line per entry, the 256 possible entries centred in the width.
    void DrawStrip(LPDRAWITEMSTRUCT drawItem) const;
    // The number of entries shown: the image header's palette count, at most 256, none for 0 or less;
    // 256 for a display colour map.
    int GetEntryCount() const;
    // The background of a cell: the entry's colour in the colour column, the list's grey elsewhere.
    COLORREF GetCellBackground(int nRow, int nSubItem) const;

    int m_nHelpContext = 0;
    MCImage* m_pImage = nullptr;
    // The display colour map (256 entries) the image is shown through, when it is shown through one
    // (Apply Palette): its entries are shown in place of the image's own. Not owned.
    const tagINVRGBQUAD* m_pDisplayMap = nullptr;
    MCListColor m_listPalette;

    // The owner-drawn strip button hands its painting to the dialog.
    MCDrawnButton m_btnStrip;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    const tagINVRGBQUAD* Entries() const;
};

// The simple mask: a convolution kernel of 2 x 2 to 7 x 7 whole numbers typed into a 7 x 7 grid, with a
// divider kept at the absolute sum of the coefficients in use and an offset; a preview on the active
// frame; the opener runs the mask on the series after OK.
#pragma once

#include "CComboBox.h"
#include "CImageProc.h"
#include "MCDialogEx.h"
#include "MCFramePreview.h"

class CDicomDoc;
class CDicomSeries;

class CDlgSimpleMask : public MCDialogEx
{
  public:
    CDlgSimpleMask(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent);
    ~CDlgSimpleMask() override;

    BOOL OnInitDialog() override;
    void OnSelChangeSize();
    void OnChangeDivider();
    void OnChangeMaskValue(int nCell);
    void OnPreview();
    void OnResetArray();
    void OnHelp();
    void OnOK() override;
    void OnCancel() override;

    void SetEditorArray();
    void Enable2X2Mask();
    void Enable3X3Mask();
    void Enable5X5Mask();
    void Enable7X7Mask();
    void UpdateDivider();
    void UpdateMaskList();

    int m_nHelpContext = 98808;
    CDicomDoc* m_pDoc;
    CDicomSeries* m_pSeries;
    // What previews are computed from: the active frame's image when the dialog was made (a private copy
    // for single-image frames); null without one.
    MCImage* m_pImageCopy = nullptr;
    bool m_bLockUpdateDivider = false;
    int m_nMask[49] = {};
    int m_nSize = 1;
    int m_nDivider = 1;
    int m_nOffset = 0;
    // The mask handed to the preview and the document; its arrays are the dialog's own below.
    tagMASKLIST m_maskList{};
    CWnd* m_pEdit[49] = {};
    CComboBox m_comboSize;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    // Enables the block of rows and columns first..last and gives the focus to its first cell.
    void EnableBlock(int first, int last);
    // A cell's number as typed: empty or unreadable counts 0, "12abc" 12.
    int CellValue(int nCell) const;
    void GiveBackImage();

    int m_kernel[1][7][7] = {};
    int m_dividers[1] = {1};
    int m_offsets[1] = {0};
    MCFramePreview m_preview;
};

// Chooses a new width and height for the images of a series, in pixels or in percent, optionally in
// proportion, and the resampling method; shows the memory the image takes now and after. It only computes:
// its owner resizes.
#pragma once

#include "ImageSizeCalculator.h"
#include "MCDialogEx.h"

class MCDlgTagImageSize : public MCDialogEx
{
  public:
    MCDlgTagImageSize(int helpContext = 0, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // IDOK only when the size changed; IDCANCEL otherwise.
    void OnOK() override;

    int m_nHelpContext;
    // The owner sets the current size (m_nNewWidth, m_nNewHeight) and the bytes per pixel before DoModal
    // and reads the new size after IDOK.
    ImageSizeCalculator m_size;
    int m_nResampleMethod = 1; // 0 nearest neighbour, 1 bilinear, 2 bicubic
    CString m_strWidthLabel, m_strHeightLabel, m_strCurrentSizeLabel, m_strNewSizeLabel;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    // Reads the boxes (a box that does not read keeps its number), runs the change, shows the result.
    void Run(void (ImageSizeCalculator::*change)(), unsigned* stepped = nullptr, int delta = 0);
};

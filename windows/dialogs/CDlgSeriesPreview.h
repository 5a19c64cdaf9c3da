// The "Series Preview" dialog: one file or one open series frame by frame before the user commits to
// it, the frame's picture fitted into the dialog on one tab and its file's elements listed on the other.
// From the list of a file, sequences, byte values and numbers open read-only viewers. It changes nothing.
#pragma once

#include "CSliderCtrl.h"
#include "CTabCtrl.h"
#include "MCDialogEx.h"
#include "MCDrawnButton.h"
#include "MCEditDisabled.h"
#include "MCListColor.h"

#include <functional>
#include <memory>

class CDicomFile;
class CDicomHeader;
class CDicomSeries;
class CDicomTag;
class MCBitmap;

class CDlgSeriesPreview : public MCDialogEx
{
  public:
    // Series mode with a series; the open-file dialog passes none and sets m_pFile (file mode).
    explicit CDlgSeriesPreview(CDicomSeries* pSeries = nullptr, CWnd* pParent = nullptr);
    ~CDlgSeriesPreview() override;
    BOOL OnInitDialog() override;

    void OnSelChangeTab();
    void OnDblClkHeaderList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosFrame(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void InitHeaderList();
    void FillHeaderList(CDicomHeader* pHeader);
    // Makes the picture of frame m_nFrame and lists its file's elements.
    void LoadFrame();
    // The picture fitted into the image button, with the file's corner texts in file mode.
    void DrawPreview(LPDRAWITEMSTRUCT pDrawItem);

    // The file shown (file mode); the open-file dialog keeps and frees it.
    CDicomFile* m_pFile = nullptr;
    // The series shown (series mode); not owned.
    CDicomSeries* m_pSeries = nullptr;
    int m_nFrame = 0;
    int m_nFrameCount = 0;
    // The picture of the frame shown; null when the frame has no image.
    std::unique_ptr<MCBitmap> m_pBitmap;

    // The owner-drawn button 8001 hands its painting to the dialog.
    MCDrawnButton m_btnImage;
    MCListColor m_listHeader;
    CSliderCtrl m_sliderFrame;
    MCEditDisabled m_editFrame;
    CTabCtrl m_tabView;

    // The element viewers live with the header viewers, above this dialog; whoever opens it on a file
    // supplies them (nothing opens without). Each runs modally with this dialog as owner.
    std::function<void(CDicomHeader* pHeader, CDicomTag* pSequence, CWnd* pOwner)> m_fnViewSequence;
    std::function<void(const CDicomTag& tag, CWnd* pOwner)> m_fnViewBytes;
    std::function<void(CDicomTag* pTag, CWnd* pOwner)> m_fnViewNumbers;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    // Moves to the frame asked for, kept within the frames, and shows it.
    void GoToFrame(int nFrame);
    // The image button or the list, by the tab.
    void ShowPage(int nTab);
};

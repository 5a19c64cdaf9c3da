// Chooses the grid of the series view or the frames view: one of 16 fixed grids from 1 x 1 to 4 x 4 or a
// user-defined grid of up to 16 x 16. Every choice shows at once on the view; OK stores it in the view's
// profile section, Cancel puts back the grid the view had when the dialog opened.
#pragma once

#include "MCDialogEx.h"

class CDicomDocView;

class CDlgTilesLayout : public MCDialogEx
{
  public:
    explicit CDlgTilesLayout(CDicomDocView* pView);
    BOOL OnInitDialog() override;

    // Rows and columns of the fixed grid of a button index (0 to 15).
    static void GetGrid(int nIndex, int& nRows, int& nColumns);
    // The tool tip of a control: the grid of a button, "Rows" or "Columns" of the user boxes, else "".
    static CString GetToolTipText(int nID);
    // The profile section of the view's kind; empty for a view of another kind.
    static const char16_t* GetSection(const CDicomDocView* pView);

    // Applies the dialog's current choice to the view (a preview).
    void ApplyLayout();

    CDicomDocView* m_pView;
    int m_nLayout = -1;
    int m_nSavedLayout = -1;
    int m_bUserDefined = FALSE;
    int m_nUserRows = 1;
    int m_nUserColumns = 1;
    int m_nRows = 1;
    int m_nColumns = 1;
    bool m_bViewDiffered = false;

    static constexpr int kFirstButton = 1521;
    static constexpr int kUserDefined = 6502;
    static constexpr int kRowsBox = 7001;
    static constexpr int kColumnsBox = 7005;
    static constexpr int kRowsSpin = 6003;
    static constexpr int kColumnsSpin = 6004;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    void ReadStored();
    void OnSpin(int& nValue, int nDelta);

    // The grid the view showed when the dialog opened, which Cancel puts back.
    unsigned m_nOpenRows = 1;
    unsigned m_nOpenColumns = 1;
};

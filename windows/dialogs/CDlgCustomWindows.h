// The modal "Window Presets" editor: the level/window presets as rows the user edits in place, adds,
// deletes, reorders and tries on the active series; OK replaces the preset list and writes its file.
#pragma once

#include "CButton.h"
#include "CFont.h"
#include "LevelWindowPresets.h"
#include "MCDialogEx.h"
#include "MCDragDropListCtrl.h"

#include <vector>

class CDlgCustomWindows : public MCDialogEx
{
  public:
    CDlgCustomWindows();

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnInsertWindow();
    void OnDeleteRows();
    void OnApplyWindow();
    // The move buttons: the selected row to the top, up one, down one, to the bottom.
    void OnFirst() { MoveRow(MCCellEditList::RowMove::First); }
    void OnPrevious() { MoveRow(MCCellEditList::RowMove::Previous); }
    void OnNext() { MoveRow(MCCellEditList::RowMove::Next); }
    void OnLast() { MoveRow(MCCellEditList::RowMove::Last); }
    void OnHelp();
    void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    // "Apply Window" with exactly one row selected and a document; "Delete Row(s)" with any row selected.
    void UpdateButtons();

    // The preset list the dialog shows and, on OK, replaces; the opener sets it (null: the dialog ends
    // at once with -1).
    std::vector<LEVELWINDOW>* m_pLevelWindows = nullptr;

    MCDragDropListCtrl m_list;
    CButton m_btnFirst;
    CButton m_btnPrevious;
    CButton m_btnNext;
    CButton m_btnLast;
    CButton m_btnApply;
    CButton m_btnDelete;
    CFont m_font;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    // Ends an edit and moves the first selected row as a First, Previous, Next or Last button says.
    void MoveRow(MCCellEditList::RowMove move);
    int FirstSelected() const;
};

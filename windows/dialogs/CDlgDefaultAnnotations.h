// The modal "Default Annotations" editor: the thirteen corner detail lines of each modality (prefix,
// element, suffix), edited in place, moved, cleared or picked from the dictionary, and kept in the
// profile section "<Modality>Details".
#pragma once

#include "AnnotationDetails.h"
#include "CButton.h"
#include "CComboBox.h"
#include "MCDialogEx.h"
#include "MCListDetails.h"

#include <array>
#include <functional>

class CDlgDefaultAnnotations : public MCDialogEx
{
  public:
    CDlgDefaultAnnotations();

    BOOL OnInitDialog() override;
    void OnOK() override;

    // m_arDetails from the section's stored lines, or the built-in lines when it holds no usable one.
    void LoadDetails(const CString& section);
    // The reading step of LoadDetails: the stored lines alone.
    void ReadDetails(const CString& section);
    // The list rows into m_arDetails and, with a section name, into the profile.
    void SaveDetails(const CString& section);
    // The rows from m_arDetails.
    void FillList();

    void OnSelChangeModality();
    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTagList();
    void OnClear();
    // The move buttons: the selected row to the top, up one, down one, to the bottom.
    void OnFirst() { MoveRow(MCCellEditList::RowMove::First); }
    void OnPrevious() { MoveRow(MCCellEditList::RowMove::Previous); }
    void OnNext() { MoveRow(MCCellEditList::RowMove::Next); }
    void OnLast() { MoveRow(MCCellEditList::RowMove::Last); }
    void OnHelp();
    // The tool tip of the row under a point of the list: "(gggg, eeee), VR, description", at most 79
    // characters; empty off the rows.
    CString GetToolTipText(CPoint ptList);

    // Picks an element in the dictionary browser, which lives above the dialogs: in, the element to
    // preselect (-1 for none); true after OK with the element chosen. The opener sets it; without it
    // "Tag List..." does nothing.
    std::function<bool(int& nGroup, int& nElement, CWnd* pParent)> m_fnChooseTag;

    std::array<ANNOTATIONDETAIL, kAnnotationDetailCount> m_arDetails;
    int m_nModality = 0;
    bool m_bModified = false;
    CPoint m_ptToolTip{-1, -1};

    MCListDetails m_list;
    CComboBox m_comboModality;
    CButton m_btnTagList;
    CButton m_btnClear;
    CButton m_btnFirst;
    CButton m_btnPrevious;
    CButton m_btnNext;
    CButton m_btnLast;

    // The modality items, in list order.
    static constexpr const char16_t* kModalities[] = {u"CT", u"MR", u"US", u"NM", u"CR", u"DX",
                                                      u"MG", u"OT", u"RF", u"DR", u"SC", u"XA",
                                                      u"PT", u"RT", u"PX", u"GM", u"XC", u"OPT"};

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    CString SectionOf(int nModality) const;
    int SelectedRow() const;
    // Ends an edit and moves the selected row as a First, Previous, Next or Last button says.
    void MoveRow(MCCellEditList::RowMove move);
};

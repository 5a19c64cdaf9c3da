// What the two header viewers share: a data set's top-level elements in a six-column list filtered by
// five tabs and two check boxes, Copy Value, the UTF-16 text export and the viewers a double-click opens.
#pragma once

#include "CTabCtrl.h"
#include "HeaderRowEngine.h"
#include "MCDialogEx.h"
#include "MCHeaderList.h"

#include <utility>
#include <vector>

class CDicomHeader;
class CDicomTag;

class MCTagListDialog : public MCDialogEx
{
  public:
    struct Layout
    {
        int tabId, listId, hideZeroId, hidePrivateId, copyId, exportId;
        std::vector<std::pair<const char16_t*, int>> columns;
    };

    MCTagListDialog(UINT templateId, Layout layout, CWnd* parent);

    void FillTagList();
    void OnSelchangeTab();
    void OnCheckBox();
    // Copies the Value cell of the row that is focused and selected, as shown.
    void OnCopyValue();
    void OnDblclkList();
    // Asks for the file (overwrite question included) and writes the export; says when it fails.
    void ExportHeader(const CString& proposedName, const CString& folder, CWnd* owner);

    int m_nHelpContext = 0;
    CDicomHeader* m_pHeader = nullptr;
    int m_nTab = 0;
    int m_bHideZeroLength = FALSE;
    int m_bHidePrivate = FALSE;
    MCHeaderList m_list;
    CTabCtrl m_tab;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Tabs and columns, after the base's initialisation.
    void InitTabsAndColumns();
    virtual void OpenSequence(CDicomTag* sequence) = 0;
    // Called after every refill.
    virtual void OnListFilled() {}
    // The window that owns the dialogs opened from the list.
    virtual CWnd* ViewerParent() { return this; }

    const Layout m_layout;
};

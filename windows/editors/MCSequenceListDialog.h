// What the three sequence viewers share: one item ("block") of a sequence at a time in a six-column
// list chosen by a "Block:" combo box, the two filters, and the viewers a double-click opens.
#pragma once

#include "CComboBox.h"
#include "HeaderRowEngine.h"
#include "MCDialogEx.h"
#include "MCHeaderList.h"

#include <utility>
#include <vector>

class CDicomHeader;
class CDicomTag;

class MCSequenceListDialog : public MCDialogEx
{
  public:
    // The controls and choices that tell the viewers apart.
    struct Layout
    {
        int listId, comboId, hideZeroId, hidePrivateId;
        std::vector<std::pair<const char16_t*, int>> columns;
        HeaderRowColours colours;
    };
    // The columns of the two sequence viewers of the file and header views.
    static const std::vector<std::pair<const char16_t*, int>> kViewerColumns;

    MCSequenceListDialog(UINT templateId, Layout layout, int helpContext, CDicomHeader* header,
                         const CStringA& charset, CWnd* parent);
    BOOL OnInitDialog() override;

    // Binds the sequence; once the window exists also numbers its items and shows the first.
    void SetSequence(CDicomTag* sequence);
    void FillTagList();
    // The first element of the current item with that group and element.
    CDicomTag* FindBlockTag(unsigned short group, unsigned short element) const;

    void OnSelchangeBlock();
    void OnCheckBox();
    void OnDblclkList();

    int m_nHelpContext;
    CDicomHeader* m_pHeader;
    CDicomTag* m_pSequence = nullptr;
    int m_nBlock = 0;
    // The set the viewer was opened with, and the one the current item is decoded with.
    CStringA m_strCharacterSet;
    CStringA m_strBlockCharacterSet;
    int m_bHideZeroLength = FALSE;
    int m_bHidePrivate = FALSE;
    MCHeaderList m_list;
    CComboBox m_comboBlock;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Opens a viewer of the same kind on a nested sequence.
    virtual void OpenNested(CDicomTag* sequence) = 0;

    const Layout m_layout;
};

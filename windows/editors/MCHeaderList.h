// The six-column element list of the header viewers: rows from the row engine, painted by their style,
// with the clicks the dialogs answer.
#pragma once

#include "HeaderRowEngine.h"
#include "MCListColor.h"

#include <functional>
#include <utility>
#include <vector>

class MCHeaderList : public MCListColor
{
  public:
    // Replaces every row; each cell gets its row's text and background colours.
    void SetRows(std::vector<HeaderRow> rows);
    const std::vector<HeaderRow>& Rows() const { return m_rows; }

    int GetFirstSelected() const { return GetNextItem(-1, LVNI_SELECTED); }
    // The row that is both focused and selected, or -1.
    int GetFocusedSelected() const;
    // Selects and focuses the row and scrolls it into view.
    void SelectRow(int row);

    // A left click (on a row or beside the rows) and a double-click on a row.
    std::function<void()> m_onClick;
    std::function<void()> m_onDoubleClick;

    // Puts the text on the clipboard, or says "Clipboard error" (translated) in an error box.
    static bool CopyText(CWnd* owner, const CString& text);

    // The columns, their titles translated, and what a double-click on a row does.
    void InitColumns(const std::vector<std::pair<const char16_t*, int>>& columns,
                     std::function<void()> onDoubleClick);
    // What a double-click on an element opens, as the row engine picks it: openSequence for a sequence,
    // the hex or number viewer (owned by parent) or, for an empty sequence, a note owned by owner.
    static void OpenViewer(HeaderRowEngine::Viewer viewer, CDicomTag& tag, int helpContext, CWnd* owner,
                           CWnd* parent, const std::function<void(CDicomTag*)>& openSequence);

  protected:
    void PreSubclassWindow() override;

  private:
    std::vector<HeaderRow> m_rows;
};

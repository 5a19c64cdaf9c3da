/*
 * Edits the annotation lines of one modality at a time. The combo box selects a profile section,
 * LoadDetails reads it into m_arDetails, FillList shows the array as rows, and SaveDetails reads
 * the rows back into the array and writes the section. In between, the rows hold the current text
 * and m_bModified tells that they may differ from the profile. A change of modality asks about
 * saving only when that flag is set, whereas OK saves the shown modality without asking. A running
 * cell edit must end before rows are read, moved or refilled, or its text would be missed.
 */
#include "CDlgDefaultAnnotations.h"

#include "CDicomTag.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "DicomUnicode.h"
#include "MCEditTag.h"
#include "MoveIcons.h"
#include "WinServices.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>

namespace
{
constexpr int kListId = 4000;
constexpr int kComboId = 5014;
// Column 0 holds the line number; editing and clearing start at column 1.
constexpr int kColumns = 5;
// Cells are read up to this many characters, as the list's own buffers hold them.
constexpr int kCellChars = 255;
// The tool tip's notification buffer holds this many characters.
constexpr int kToolTipChars = 79;

// Asks the dialog for the text of the row under the cursor whenever the list's rows area wants a tip.
class ToolTipFilter : public QObject
{
  public:
    // As a child of the viewport the filter is deleted along with it. It keeps a reference to the
    // dialog, which must outlive the viewport.
    ToolTipFilter(QWidget* viewport, CDlgDefaultAnnotations& dialog) : QObject(viewport), m_dialog(dialog) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        auto* viewport = static_cast<QWidget*>(watched);
        // The event's position is relative to the rows area, but the dialog expects list
        // coordinates. With the rows area 20 pixels below the list's top, a y of 5 becomes 25.
        const QPoint inList = help->pos() + viewport->pos();
        const CString text = m_dialog.GetToolTipText(CPoint(inList.x(), inList.y()));
        if (text.IsEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdU16String(text.str()), viewport);
        // Marks the event as handled, also when the text is empty and an old tip was just hidden,
        // so the widget does no tip handling of its own.
        return true;
    }

  private:
    CDlgDefaultAnnotations& m_dialog;
};
} // namespace

CDlgDefaultAnnotations::CDlgDefaultAnnotations() : MCDialogEx(1032, nullptr, true)
{
    MapCommand(8045, [this]() { OnTagList(); });
    MapCommand(8036, [this]() { OnClear(); });
    MapCommand(8000, [this]() { OnHelp(); });
    MapMoveButtons(*this);
    MapNotify(kListId, NM_CLICK, [this](NMHDR* p, LRESULT* r) { OnClickList(p, r); });
    MapNotify(kListId, NM_DBLCLK, [this](NMHDR* p, LRESULT* r) { OnDblClkList(p, r); });
}

void CDlgDefaultAnnotations::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kListId, m_list);
    DDX_Control(pDX, kComboId, m_comboModality);
    DDX_Control(pDX, 8045, m_btnTagList);
    DDX_Control(pDX, 8036, m_btnClear);
    DDX_MoveButtons(pDX, m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast);
    // The base OnInitDialog runs this exchange before the modalities are added; an index is
    // exchanged only once the box has entries to match it.
    if (m_comboModality.GetCount() > 0) DDX_CBIndex(pDX, kComboId, m_nModality);
}

BOOL CDlgDefaultAnnotations::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    SetDlgItemText(2025, DialogText::Load(CString(u"Modality:")));
    m_comboModality.ResetContent();
    for (const char16_t* modality : kModalities)
        m_comboModality.AddString(modality);
    // Selects the entry of m_nModality, now that the combo box has its strings.
    UpdateData(FALSE);

    InitListColumns(&m_list, {{CString(u"#"), 25},
                              {DialogText::Load(CString(u"Prefix")), 80},
                              {DialogText::Load(CString(u"Group")), 80},
                              {DialogText::Load(CString(u"Element")), 80},
                              {DialogText::Load(CString(u"Suffix")), 120}});
    m_list.m_font.CreatePointFont(80, u"MS Sans Serif");
    // OnOK saves to the section that m_nModality leads to, so the initial index has to lead to the
    // section loaded here.
    LoadDetails(u"CTDetails");
    FillList();

    m_btnTagList.EnableWindow(FALSE);
    m_btnClear.EnableWindow(FALSE);
    ShowMoveIcons(m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast);
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list.GetWidget()))
        tree->viewport()->installEventFilter(new ToolTipFilter(tree->viewport(), *this));
    // The focus is placed by hand, hence the FALSE returned below: TRUE would let the dialog move
    // it to its first control.
    m_list.SetFocus();
    return FALSE;
}

BOOL CDlgDefaultAnnotations::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE)
    {
        OnSelChangeModality();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

// An index outside the combo box, such as -1 for no selection, passes an empty text on. Callers
// must allow for an empty section name, which LoadDetails and SaveDetails take as nothing to read
// or write.
CString CDlgDefaultAnnotations::SectionOf(int nModality) const
{
    CString text;
    if (nModality >= 0 && nModality < m_comboModality.GetCount()) m_comboModality.GetLBText(nModality, text);
    return AnnotationDetailsSection(text);
}

// Entries are named from "1" up and entry k fills slot k - 1. A missing or empty entry leaves its
// slot alone, so LoadDetails blanks the array beforehand.
void CDlgDefaultAnnotations::ReadDetails(const CString& section)
{
    CWinApp* app = AfxGetApp();
    for (int k = 1; k <= kAnnotationDetailCount; ++k)
    {
        CString name;
        name.Format(u"%d", k);
        const CString value = app ? app->GetProfileString(section, name, u"") : CString();
        if (!value.IsEmpty()) ParseAnnotationDetail(value, m_arDetails[size_t(k - 1)]);
    }
}

void CDlgDefaultAnnotations::LoadDetails(const CString& section)
{
    // Removes the lines of the modality shown before, which would otherwise remain in slots the
    // new section does not fill.
    m_arDetails.fill(ANNOTATIONDETAIL{});
    if (!section.IsEmpty()) ReadDetails(section);
    // One usable line is enough to keep the stored set as it is, blank lines included; the
    // built-in lines come in only when there is none.
    for (const ANNOTATIONDETAIL& item : m_arDetails)
        if (item.IsUsable()) return;
    ApplyBuiltInAnnotationDetails(section, m_arDetails);
}

void CDlgDefaultAnnotations::FillList()
{
    m_list.EndEdit();
    m_list.DeleteAllItems();
    // Unused lines get a numbered row too, so row i stands for slot i when it is filled, which
    // SaveDetails and OnClear build on.
    for (int i = 0; i < kAnnotationDetailCount; ++i)
    {
        CString number;
        number.Format(u"%d", i + 1);
        const int row = m_list.InsertItem(i, number);
        const ANNOTATIONDETAIL& item = m_arDetails[size_t(i)];
        // An item with neither tag nor suffix keeps blank cells, which SaveDetails reads as an
        // unused line. One with only a suffix is shown with its zero tag, so its group and element
        // cells are not blank.
        if (item.nGroup == 0 && item.nElement == 0 && item.strSuffix.IsEmpty()) continue;
        m_list.SetItemText(row, 1, item.strPrefix);
        m_list.SetItemText(row, 2, Hex4(item.nGroup));
        m_list.SetItemText(row, 3, Hex4(item.nElement));
        m_list.SetItemText(row, 4, item.strSuffix);
    }
}

void CDlgDefaultAnnotations::SaveDetails(const CString& section)
{
    const int rows = std::min(m_list.GetItemCount(), kAnnotationDetailCount);
    for (int i = 0; i < kAnnotationDetailCount; ++i)
    {
        ANNOTATIONDETAIL& item = m_arDetails[size_t(i)];
        // Each slot is blanked before its row is read, so a row that is missing or skipped below
        // leaves no old values behind.
        item = ANNOTATIONDETAIL{};
        if (i >= rows) continue;
        const CString group = m_list.GetItemText(i, 2).Left(kCellChars);
        const CString element = m_list.GetItemText(i, 3).Left(kCellChars);
        // A line counts only with both numbers filled in; a prefix or suffix beside a blank group
        // or element is dropped.
        if (group.IsEmpty() || element.IsEmpty()) continue;
        item.strPrefix = m_list.GetItemText(i, 1).Left(kCellChars);
        item.nGroup = WORD(ParseHexNumber(group));
        item.nElement = WORD(ParseHexNumber(element));
        item.strSuffix = m_list.GetItemText(i, 4).Left(kCellChars);
        if (item.IsEmpty()) item = ANNOTATIONDETAIL{};
    }
    // The array already matches the rows here, even if there is no section to write to.
    if (section.IsEmpty()) return;
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Every line is written, blank ones too, so that a cleared line replaces its earlier entry in
    // the profile.
    for (int k = 1; k <= kAnnotationDetailCount; ++k)
    {
        CString name;
        name.Format(u"%d", k);
        app->WriteProfileString(section, name, FormatAnnotationDetail(m_arDetails[size_t(k - 1)]));
    }
}

void CDlgDefaultAnnotations::OnOK()
{
    // Taking the focus ends a running cell edit, which stores its text.
    m_list.SetFocus();
    if (m_list.GetEditBox()) m_list.OnEndEdit();
    // Brings m_nModality up to date, as it decides which section the rows are saved to.
    if (!UpdateData(TRUE)) return;
    SaveDetails(SectionOf(m_nModality));
    MCDialogEx::OnOK();
}

void CDlgDefaultAnnotations::OnSelChangeModality()
{
    m_list.SetFocus();
    // Ends the edit before the question below, so the text just typed is among the changes saved.
    if (m_list.GetEditBox()) m_list.OnEndEdit();
    if (m_bModified)
    {
        // The combo box already shows the new modality, but m_nModality keeps the old index until
        // UpdateData(TRUE) below. The rows are thus saved to the section they came from;
        // exchanging first would write them over the newly chosen one.
        if (MessageBox(DialogText::Load(CString(u"Do you wish to save the changes?")), nullptr,
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
            SaveDetails(SectionOf(m_nModality));
        m_bModified = false;
    }
    UpdateData(TRUE);
    LoadDetails(SectionOf(m_nModality));
    FillList();
    // The refilled list has no selected row for these two buttons to work on.
    m_btnTagList.EnableWindow(FALSE);
    m_btnClear.EnableWindow(FALSE);
    m_list.SetFocus();
}

int CDlgDefaultAnnotations::SelectedRow() const
{
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

void CDlgDefaultAnnotations::OnClickList(NMHDR*, LRESULT* pResult)
{
    const bool selected = SelectedRow() >= 0;
    m_btnTagList.EnableWindow(selected);
    m_btnClear.EnableWindow(selected);
    *pResult = 0;
}

void CDlgDefaultAnnotations::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pItem = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    *pResult = 0;
    // Leaves out clicks beside the rows and the line number in column 0.
    if (pItem->iItem < 0 || pItem->iSubItem < 1 || pItem->iSubItem >= kColumns) return;
    m_list.m_nEditItem = pItem->iItem;
    m_list.m_nEditSubItem = pItem->iSubItem;
    m_list.BeginEdit();
    // Set as soon as a cell opens, without comparing texts, so opening a cell and leaving it
    // unchanged also brings up the question about saving.
    m_bModified = true;
}

void CDlgDefaultAnnotations::OnTagList()
{
    m_list.EndEdit();
    const int r = SelectedRow();
    if (r < 0 || !m_fnChooseTag) return;
    // -1 in both stands for no element to preselect. The cells are used only as a pair, so a row
    // with just a group filled in still passes -1 twice.
    int nGroup = -1, nElement = -1;
    const CString group = m_list.GetItemText(r, 2).Left(kCellChars);
    const CString element = m_list.GetItemText(r, 3).Left(kCellChars);
    if (!group.IsEmpty() && !element.IsEmpty())
    {
        nGroup = ParseHexNumber(group);
        nElement = ParseHexNumber(element);
    }
    // The chooser returns its pick in the same two variables; if either is still -1 the row stays
    // as it was, even after a confirmed choice.
    if (m_fnChooseTag(nGroup, nElement, this) && nGroup != -1 && nElement != -1)
    {
        m_list.SetItemText(r, 2, Hex4(nGroup));
        m_list.SetItemText(r, 3, Hex4(nElement));
        m_bModified = true;
    }
    m_list.SetFocus();
}

void CDlgDefaultAnnotations::OnClear()
{
    m_list.EndEdit();
    const int r = SelectedRow();
    if (r < 0) return;
    // Blanks the slot together with the cells; the profile keeps the old line until the next save.
    if (r < kAnnotationDetailCount) m_arDetails[size_t(r)] = ANNOTATIONDETAIL{};
    for (int c = 1; c < kColumns; ++c)
        m_list.SetItemText(r, c, u"");
    m_bModified = true;
}

void CDlgDefaultAnnotations::MoveRow(MCCellEditList::RowMove move)
{
    m_list.EndEdit();
    // The lines are stored in their order, so a move is an edit a change of modality asks about.
    if (m_list.MoveSelectedRow(move, kColumns, kCellChars)) m_bModified = true;
}

void CDlgDefaultAnnotations::OnHelp()
{
    if (CWinApp* app = AfxGetApp()) app->HtmlHelp(0x10000 + 33042, HH_HELP_CONTEXT);
    m_list.SetFocus();
}

CString CDlgDefaultAnnotations::GetToolTipText(CPoint ptList)
{
    CPoint inDialog = ptList;
    m_list.ClientToScreen(&inDialog);
    ScreenToClient(&inDialog);
    // Kept in dialog coordinates, reached by way of the screen, while the hit test below needs the
    // point in list coordinates.
    m_ptToolTip = inDialog;
    const int row = m_list.HitTest(ptList);
    if (row < 0) return CString();
    const int group = ParseHexNumber(m_list.GetItemText(row, 2).Left(kCellChars));
    const int element = ParseHexNumber(m_list.GetItemText(row, 3).Left(kCellChars));
    // A negative parse result counts as 0, so a row without a tag is described as (0000, 0000). A
    // row with 0010 in both cells gives a text starting with "(0010, 0010)", followed by the tag's
    // value representation and description.
    const CDicomTag tag(group < 0 ? 0 : group, element < 0 ? 0 : element);
    CString text;
    text.Format(u"(%04X, %04X), %s, %s", group < 0 ? 0 : group, element < 0 ? 0 : element,
                CString(tag.GetVR()).GetString(), CString(tag.GetDescription()).GetString());
    return text.Left(kToolTipChars);
}

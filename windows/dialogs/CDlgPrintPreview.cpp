/*
 * Runs the print preview and the direct print of a series, both by steering a CPrintView that does
 * the page layout and the printing. The dialog's controls end up as fields of that view: the image
 * range, the images per page, the current page and the lists of frames to print. After a change
 * the handlers have the pages worked out anew and refresh the page counter. OnInitDialog needs a
 * printer, an active series and a view, in that order, and ends the dialog at the first one
 * missing; the handlers therefore test m_pPrintView before they use it.
 */
#include "CDlgPrintPreview.h"

#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CLocale.h"
#include "CPrintView.h"
#include "CWinApp.h"
#include "WinServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QStyle>

#include <cstdlib>

namespace
{
constexpr UINT kImagesPerPageCombo = 5011;
constexpr UINT kFromCombo = 5009;
constexpr UINT kToCombo = 5010;
constexpr UINT kPrinterCombo = 5008;
// The position in the array is the value of m_nImageRange: 0 all images, 1 the current one, 2 a
// range.
constexpr int kImageRadios[] = {1539, 1540, 1541};
// The position is the value of m_nContent, which is also handed to CollectPrintSeries.
constexpr int kContentRadios[] = {1551, 1552, 1553};
constexpr const char16_t* kSettings = u"Settings";
// Holds the index in the combo, not the number of images: 3 stands for "6".
constexpr const char16_t* kImagesPerPageEntry = u"Print Images Per Page";

QAbstractButton* Button(CWnd* dialog, int id)
{
    // Gives null both for a missing control and for one that is not a button, so callers test the
    // result.
    CWnd* item = dialog->GetDlgItem(id);
    return item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
}

// A radio group by its ids: the index of the checked one in, the index's button checked out.
template <size_t N> void DDX_RadioGroup(CDataExchange* pDX, const int (&ids)[N], int& value)
{
    if (pDX->m_bSaveAndValidate)
    {
        // Stays -1 when no button of the group is checked.
        value = -1;
        for (size_t i = 0; i < N; ++i)
            if (QAbstractButton* b = Button(pDX->m_pDlgWnd, ids[i]); b && b->isChecked()) value = int(i);
        return;
    }
    for (size_t i = 0; i < N; ++i)
        if (QAbstractButton* b = Button(pDX->m_pDlgWnd, ids[i])) b->setChecked(int(i) == value);
}

// The layers the application shows: annotations, texts and arrows, measurements, kept selections, overlays.
std::array<int, 5> DisplayedLayers()
{
    // Read afresh at each call, so a view that holds this function follows later changes of the
    // switches.
    const CDisplaySwitches& s = g_DisplaySwitches;
    return {s.bShowAnnotations, s.bShowTextsAndArrows, s.bShowMeasurements, s.bShowROIs, s.bShowOverlays};
}
} // namespace

CDlgPrintPreview::CDlgPrintPreview(CDicomDoc* pDoc) : MCDialogEx(1039, nullptr, true), m_pDoc(pDoc) {}

CDlgPrintPreview::~CDlgPrintPreview()
{
    // The page view's window is a child of the dialog's: the view goes first.
    m_printView.reset();
}

void CDlgPrintPreview::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kPrinterCombo, m_comboPrinters);
    DDX_Control(pDX, kImagesPerPageCombo, m_comboImagesPerPage);
    DDX_RadioGroup(pDX, kImageRadios, m_nImageRange);
    DDX_Control(pDX, kFromCombo, m_comboFrom);
    DDX_Control(pDX, kToCombo, m_comboTo);
    DDX_Control(pDX, 7035, m_editPageCounter);
    DDX_RadioGroup(pDX, kContentRadios, m_nContent);
    DDX_CBIndex(pDX, kImagesPerPageCombo, m_nImagesPerPageIndex);
}

BOOL CDlgPrintPreview::Fail(const char16_t* text)
{
    AfxMessageBox(CString(CLocale::LoadText(text)), MB_ICONERROR);
    EndDialog(-1);
    // TRUE lets OnInitDialog leave with "return Fail(...)" in one step.
    return TRUE;
}

bool CDlgPrintPreview::HasPrinterDC() const
{
    PrinterSettings settings;
    // A printer counts only if its settings can be read and a device context can be created from
    // them.
    return AfxGetApp()->GetPrinterDeviceDefaults(settings) && CreatePrinterDC(settings);
}

std::unique_ptr<CPrintView> CDlgPrintPreview::CreatePrintView(QWidget* pParent)
{
    auto view = std::make_unique<CPrintView>();
    // On failure the half-made view is destroyed here and the caller gets null.
    if (!view->Create(pParent, m_pDoc)) return nullptr;
    view->m_fnLayers = &DisplayedLayers;
    return view;
}

bool CDlgPrintPreview::CurrentFrameHasNoImage() const
{
    CDicomSeries* pSeries = m_pPrintView ? m_pPrintView->m_pSeries : nullptr;
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    // True only for a frame that exists but carries no image; without a view, series or frame the
    // answer is false.
    return pFrame && !pFrame->GetImage();
}

BOOL CDlgPrintPreview::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!HasPrinterDC()) return Fail(u"Please install a printer first");
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    if (!pSeries) return Fail(u"Please select a file/series first");
    m_printView = CreatePrintView(GetWidget());
    if (!m_printView) return Fail(u"Failed to create print preview");
    // A plain alias of the owned view. It stays null when one of the checks above ends the dialog.
    m_pPrintView = m_printView.get();

    const int frames = static_cast<int>(pSeries->GetFrameCount());
    CDicomFrame* pCurrent = pSeries->GetFrame();
    // A current frame without an image counts as nothing to choose from, however many frames the
    // series has. Without a current frame the full count stands.
    const int n = pCurrent && !pCurrent->GetImage() ? 0 : frames;

    CPrintView& view = *m_pPrintView;
    view.m_pSeries = pSeries;
    view.OnInitialUpdate();
    view.m_vPrintFrames.clear();
    view.m_vPrintSeries.clear();
    // Fills the frame list and the series list that the view prints from; both were emptied just
    // before.
    m_pDoc->CollectPrintSeries(m_nContent, view.m_vPrintFrames, view.m_vPrintSeries);
    view.SelectAllImages();
    view.m_bPrintTitle = true;
    view.RecalculatePages();
    // The preview leaves the header listing out, while PrintSeriesDirect turns it on.
    view.m_bPrintHeader = false;
    view.RecalculatePages();
    view.m_bPrintImages = true;
    view.RecalculatePages();

    CRect area;
    // Control 2021 only marks the place of the page view. Its screen rectangle is turned into
    // dialog coordinates because the view is a child of the dialog.
    if (CWnd* frame = GetDlgItem(2021))
    {
        frame->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    view.SelectAllImages();
    view.MoveWindow(area, TRUE);
    view.OnInitialUpdate();
    view.ShowWindow(SW_SHOWNORMAL);

    m_comboImagesPerPage.ResetContent();
    for (const char16_t* count : {u"1", u"2", u"4", u"6", u"8"})
        m_comboImagesPerPage.AddString(count);
    if (n > 0)
    {
        // The entries read from 1, their indexes run from 0: frame 1 is index 0.
        for (int i = 1; i <= n; ++i)
        {
            CString number;
            number.Format(u"%d", i);
            m_comboFrom.AddString(number);
            m_comboTo.AddString(number);
        }
        m_comboFrom.SetCurSel(0);
        // Here n equals frames, so this selects the last entry and the range starts out as the
        // whole series.
        m_comboTo.SetCurSel(frames - 1);
        m_comboImagesPerPage.SetCurSel(0);
    }
    else
    {
        // With no image to print, the range and layout controls are locked and the view is told to
        // leave images out.
        for (UINT id : {kFromCombo, kToCombo, kImagesPerPageCombo})
            if (CWnd* w = GetDlgItem(int(id))) w->EnableWindow(FALSE);
        for (int id : kImageRadios)
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        UpdateData(FALSE);
        view.m_bPrintImages = false;
        view.RecalculatePages();
    }

    const std::pair<int, QStyle::StandardPixmap> icons[] = {{8032, QStyle::SP_MediaSkipBackward},
                                                            {8035, QStyle::SP_MediaSeekBackward},
                                                            {8033, QStyle::SP_MediaSeekForward},
                                                            {8034, QStyle::SP_MediaSkipForward}};
    // The button's caption becomes its tooltip before it is cleared for the icon; the other way
    // round the tooltip would be empty.
    for (const auto& [id, icon] : icons)
        if (auto* b = qobject_cast<QPushButton*>(Button(this, id)))
        {
            b->setToolTip(b->text());
            b->setText(QString());
            b->setIcon(QApplication::style()->standardIcon(icon));
        }

    m_nImagesPerPageIndex = static_cast<int>(AfxGetApp()->GetProfileInt(kSettings, kImagesPerPageEntry, 0));
    // A stored index outside the list starts on "1".
    if (m_nImagesPerPageIndex < 0 || m_nImagesPerPageIndex > 4) m_nImagesPerPageIndex = 0;
    // Must come before the next call, which starts by reading the controls: a stored index 3 would
    // otherwise be replaced by the entry selected at that moment. With it, the combo shows "6" and
    // the view gets 6 images per page.
    UpdateData(FALSE);
    // Also writes the index back, so a stored value outside the list is replaced by 0 in the
    // profile.
    OnImagesPerPageChanged();

    view.m_nCurrentPage = 0;
    view.Invalidate(FALSE);
    Counter();
    return TRUE;
}

void CDlgPrintPreview::UpdatePageCounter(int nPage, int nCount)
{
    CString text;
    // Pages count from 0 inside and from 1 on screen: page 0 of 3 shows "1/3".
    text.Format(u"%d/%d", nPage + 1, nCount);
    m_editPageCounter.SetWindowText(text);
}

void CDlgPrintPreview::Counter()
{
    if (m_pPrintView) UpdatePageCounter(m_pPrintView->m_nCurrentPage, m_pPrintView->m_nPageCount);
}

void CDlgPrintPreview::FocusClose()
{
    // Takes the focus off the control just used, so further keys do not change its choice.
    if (CWnd* close = GetDlgItem(IDOK)) close->SetFocus();
}

void CDlgPrintPreview::OnImagesPerPageChanged()
{
    UpdateData(TRUE);
    AfxGetApp()->WriteProfileInt(kSettings, kImagesPerPageEntry, m_nImagesPerPageIndex);
    const int selected = m_comboImagesPerPage.GetCurSel();
    // Without a selection the view keeps the number it has.
    if (m_pPrintView && selected >= 0)
    {
        CString text;
        m_comboImagesPerPage.GetLBText(selected, text);
        // The number comes from the entry's text because the indexes do not match it: index 4 is
        // "8".
        m_pPrintView->m_nImagesPerPage = std::atoi(text.ToUtf8().c_str());
        m_pPrintView->RecalculatePages();
    }
    Counter();
    FocusClose();
}

void CDlgPrintPreview::OnAllImages()
{
    if (m_pPrintView) m_pPrintView->SelectAllImages();
    Counter();
    FocusClose();
}

void CDlgPrintPreview::OnCurrentImage()
{
    if (m_pPrintView && m_pPrintView->m_pSeries)
    {
        // Both ends of the range are inclusive, so a single image has equal ends.
        m_pPrintView->m_nImageFrom = m_pPrintView->m_nImageTo = m_pPrintView->m_pSeries->GetActiveFrame();
        m_pPrintView->RecalculatePages();
    }
    Counter();
    FocusClose();
}

void CDlgPrintPreview::ApplyRange()
{
    if (m_pPrintView)
    {
        CPrintView& view = *m_pPrintView;
        // An empty selection is -1 and counts as the first entry.
        int a = std::max(m_comboFrom.GetCurSel(), 0), b = std::max(m_comboTo.GetCurSel(), 0);
        if (CurrentFrameHasNoImage())
            a = b = 0;
        else
        {
            // The combos count the frames of the series; the range indexes the print list.
            const int last = static_cast<int>(view.m_vPrintSeries.size()) - 1;
            // With 10 frames in the combos but 8 entries in the print list, a choice of 9 to 10
            // (indexes 8 and 9) becomes 7 to 7. An empty list makes both ends -1.
            a = std::min(a, last);
            b = std::min(b, last);
        }
        view.m_nImageFrom = std::min(a, b);
        view.m_nImageTo = std::max(a, b);
        view.RecalculatePages();
    }
    Counter();
    FocusClose();
}

void CDlgPrintPreview::OnContent(int nContent)
{
    // Choosing single images makes sense for the current series only; for a study or patient the
    // three radio buttons are disabled.
    const bool series = nContent == 0;
    for (int id : kImageRadios)
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(series);
    m_nContent = nContent;
    // Goes back to "all images", and UpdateData then checks that button. The same exchange
    // rewrites the images per page from its member, which OnImagesPerPageChanged keeps current.
    m_nImageRange = 0;
    UpdateData(FALSE);
    if (m_pPrintView)
    {
        // Emptied before the document is asked, so nothing of the former content remains if there
        // is no document.
        m_pPrintView->m_vPrintFrames.clear();
        m_pPrintView->m_vPrintSeries.clear();
        if (m_pDoc)
            m_pDoc->CollectPrintSeries(m_nContent, m_pPrintView->m_vPrintFrames,
                                       m_pPrintView->m_vPrintSeries);
        m_pPrintView->SelectAllImages();
    }
    Counter();
    FocusClose();
}

void CDlgPrintPreview::GoToPage(int nPage)
{
    // The page already shown is not repainted, but the counter is still rewritten.
    if (m_pPrintView && nPage != m_pPrintView->m_nCurrentPage)
    {
        m_pPrintView->m_nCurrentPage = nPage;
        m_pPrintView->Invalidate(FALSE);
    }
    Counter();
}

BOOL CDlgPrintPreview::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Without a view both values are 0, and GoToPage then does nothing to a page.
    const int page = m_pPrintView ? m_pPrintView->m_nCurrentPage : 0;
    const int count = m_pPrintView ? m_pPrintView->m_nPageCount : 0;
    switch (id)
    {
    case kPrinterCombo:
        // The system's list reports the choice when it closes; Qt's when an entry is picked.
        if (code == CBN_CLOSEUP || code == CBN_SELCHANGE) m_comboPrinters.OnCloseUp();
        return TRUE;
    case kImagesPerPageCombo:
        if (code == CBN_SELCHANGE) OnImagesPerPageChanged();
        return TRUE;
    case kFromCombo:
    case kToCombo:
        if (code == CBN_SELCHANGE)
        {
            const int from = m_comboFrom.GetCurSel(), to = m_comboTo.GetCurSel();
            // The end the user did not touch follows the other: choosing 5 as the start of a range
            // that ends at 3 makes it 5 to 5.
            if (to < from)
            {
                if (id == kFromCombo)
                    m_comboTo.SetCurSel(from);
                else
                    m_comboFrom.SetCurSel(to);
            }
            ApplyRange();
        }
        return TRUE;
    case 8049:
    {
        CString printer;
        const int selected = m_comboPrinters.GetCurSel();
        if (selected >= 0) m_comboPrinters.GetLBText(selected, printer);
        // The dialog edits the application's printer settings in place; the pages are worked out
        // again afterwards because they may now differ.
        EditPrinterProperties(GetParent(), printer, AfxGetApp()->m_printer);
        if (m_pPrintView) m_pPrintView->RecalculatePages();
        Counter();
        return TRUE;
    }
    case 8050:
        // The view does the printing itself on receiving the command.
        if (m_pPrintView) m_pPrintView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        return TRUE;
    case 1539:
        OnAllImages();
        return TRUE;
    case 1540:
        OnCurrentImage();
        return TRUE;
    case 1541:
        ApplyRange();
        return TRUE;
    case 8032:
        GoToPage(0);
        return TRUE;
    case 8035:
        GoToPage(page > 0 ? page - 1 : page);
        return TRUE;
    case 8033:
        // The last page stays put: with 3 pages, index 2 is not below 2. The step back stops at 0
        // in the same way.
        GoToPage(page < count - 1 ? page + 1 : page);
        return TRUE;
    case 8034:
        // With no pages the current index is kept, as count - 1 would be -1.
        GoToPage(count > 0 ? count - 1 : page);
        return TRUE;
    case 1551:
        OnContent(0);
        return TRUE;
    case 1552:
        OnContent(1);
        return TRUE;
    case 1553:
        OnContent(2);
        return TRUE;
    default:
        break;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

// Works on an object whose dialog is not running: it builds a view of its own, sets it up much as
// OnInitDialog does and sends it the print command. m_printView and the controls are not touched.
void CDlgPrintPreview::PrintSeriesDirect(CWnd* pParent, CDicomSeries* pSeries, UINT nCommand)
{
    if (!HasPrinterDC())
    {
        AfxMessageBox(CString(CLocale::LoadText(u"Please install a printer first")), MB_ICONERROR);
        return;
    }
    if (!pSeries)
    {
        AfxMessageBox(CString(CLocale::LoadText(u"Please select a file/series first")), MB_ICONERROR);
        return;
    }
    const unsigned long c = pSeries->GetFrameCount();
    // 1 frame gives 1 image per page, 2 give 2, 3 or 4 give 4, and 5 or more give 6. A series
    // without frames also gets 1.
    const int perPage = c > 4 ? 6 : c > 2 ? 4 : c == 2 ? 2 : 1;
    // The view lives for this one job, never shown.
    std::unique_ptr<CPrintView> view = CreatePrintView(pParent ? pParent->GetWidget() : nullptr);
    if (!view) return;
    view->MoveWindow(0, 0, 0, 0, FALSE);
    view->ShowWindow(SW_HIDE);
    view->m_pSeries = pSeries;
    view->OnInitialUpdate();
    view->m_vPrintFrames.clear();
    view->m_vPrintSeries.clear();
    // With a document the lists come from it, asked for content 0, and not from pSeries.
    if (m_pDoc)
        m_pDoc->CollectPrintSeries(0, view->m_vPrintFrames, view->m_vPrintSeries);
    else
        for (unsigned long i = 0; i < c; ++i)
            if (pSeries->GetFrame(i))
            {
                // The lists run in parallel: entry k names a frame and the series it belongs to.
                // Missing frames are skipped in both, so the lists keep equal length.
                view->m_vPrintFrames.push_back(static_cast<int>(i));
                view->m_vPrintSeries.push_back(pSeries);
            }
    view->SelectAllImages();
    view->m_bPrintTitle = true;
    view->RecalculatePages();
    view->m_bPrintHeader = true;
    view->RecalculatePages();
    view->m_bPrintImages = true;
    view->RecalculatePages();
    // Set here so that the last recalculation uses the final number.
    view->m_nImagesPerPage = perPage;
    view->RecalculatePages();
    // Any command other than the direct one is sent as ID_FILE_PRINT. SendMessage returns once the
    // view has handled it, and only then is the view destroyed.
    view->SendMessage(WM_COMMAND, nCommand == ID_FILE_PRINT_DIRECT ? ID_FILE_PRINT_DIRECT : ID_FILE_PRINT, 0);
}

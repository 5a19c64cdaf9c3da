/*
 * Shows the frames of either a single file or a series, as a picture on one tab and as a list of
 * header elements on the other. The file wins when both are set. Slider and spin both lead to
 * GoToFrame, which limits the number, brings the controls into line, has LoadFrame replace the
 * bitmap and the list, and asks for a repaint that ends in DrawPreview. A double click on a header
 * row hands the element to one of three callbacks set by the opener; a callback left empty is
 * skipped.
 */
#include "CDlgSeriesPreview.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DialogText.h"
#include "DicomUnicode.h"
#include "ICanvas.h"
#include "ImageInformation.h"
#include "MCBitmap.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kLongestValue = 8191;
// Leaves room for the three dots: 8188 + 3 = 8191, so a cut value is as long as the longest uncut
// one.
constexpr int kCutValue = 8188;

constexpr GfxColor kDarkGrey{64, 64, 64, 255};
constexpr GfxColor kBlack{0, 0, 0, 255};

// The stored window of a frame in the units the file shows, as every other overlay gives it: centre and
// width through the frame's rescale. 0, 0 past the file's windows.
void StoredWindow(CDicomFile& file, int nFrame, int& nCenter, int& nWidth)
{
    const unsigned long frame = static_cast<unsigned long>(nFrame);
    nCenter = nWidth = 0;
    // Both results are already 0 here, so a frame without a window of its own returns 0, 0.
    if (frame >= file.m_vWindowData.size()) return;
    // The qualified name calls CPixelModule's own version, bypassing any override.
    nCenter = file.CPixelModule::GetWindowCenter(frame);
    nWidth = file.CPixelModule::GetWindowWidth(frame);
    file.GetSlopedWindowValues(frame, nCenter, nWidth);
}
} // namespace

// The image button draws through a callback into this object, which is sound because the button is
// a member and goes with it.
CDlgSeriesPreview::CDlgSeriesPreview(CDicomSeries* pSeries, CWnd* pParent)
    : MCDialogEx(1001, pParent, true), m_pSeries(pSeries),
      m_btnImage([this](LPDRAWITEMSTRUCT p) { DrawPreview(p); })
{
    MapCommand(5500, [this]() { OnSelChangeTab(); });
    MapNotify(4000, NM_DBLCLK, [this](NMHDR* p, LRESULT* r) { OnDblClkHeaderList(p, r); });
    MapNotify(6007, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosFrame(p, r); });
}

CDlgSeriesPreview::~CDlgSeriesPreview() = default;

void CDlgSeriesPreview::DoDataExchange(CDataExchange* pDX)
{
    MCDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, 8001, m_btnImage);
    DDX_Control(pDX, 4000, m_listHeader);
    DDX_Control(pDX, 5803, m_sliderFrame);
    DDX_Control(pDX, 7014, m_editFrame);
    DDX_Control(pDX, 5500, m_tabView);
    DDX_Text(pDX, 7014, m_nFrame);
}

BOOL CDlgSeriesPreview::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // With neither a file nor a series there is nothing to show, and the dialog ends with -1.
    if (!m_pFile && !m_pSeries)
    {
        EndDialog(-1);
        return TRUE;
    }
    m_tabView.InsertItem(0, DialogText::Load(u"Image"));
    m_tabView.InsertItem(1, DialogText::Load(u"Header"));
    InitHeaderList();

    CString title;
    if (m_pFile)
    {
        title = CString(m_pFile->GetFileName());
        m_nFrameCount = std::max(0, static_cast<int>(m_pFile->m_nFrames));
    }
    else
    {
        if (CDicomFile* pFile = m_pSeries->GetDicomFile())
        {
            CStringA text = pFile->GetPatientName() + " - " + pFile->GetSeriesDescription();
            // DICOM separates the parts of a person's name with "^": "DOE^JOHN" becomes "DOE
            // JOHN".
            text.Replace("^", " ");
            title = DicomStringToUnicode(text, pFile->GetCodePageString());
        }
        // The series counts in unsigned long; the cap keeps the conversion to int from turning
        // negative.
        m_nFrameCount = static_cast<int>(std::min<unsigned long>(m_pSeries->GetFrameCount(), 0x7FFFFFFF));
    }
    SetTitle(title);

    LoadFrame();
    m_sliderFrame.SetRange(0, std::max(0, m_nFrameCount - 1));
    m_sliderFrame.SetPos(m_nFrame);
    // A single frame leaves nothing to step through, so slider, edit field and spin are disabled.
    const BOOL bSeveral = m_nFrameCount > 1;
    m_sliderFrame.EnableWindow(bSeveral);
    m_editFrame.EnableWindow(bSeveral);
    if (CWnd* pSpin = GetDlgItem(6007)) pSpin->EnableWindow(bSeveral);

    // A file without frames still has a header: its list is shown and the tab is locked on it. A
    // series without frames stays on the image tab.
    if (m_pFile && m_nFrameCount == 0)
    {
        m_tabView.SetCurSel(1);
        ShowPage(1);
        m_tabView.EnableWindow(FALSE);
    }
    else
    {
        m_tabView.SetCurSel(0);
        ShowPage(0);
        m_tabView.EnableWindow(TRUE);
    }
    return TRUE;
}

void CDlgSeriesPreview::ShowPage(int nTab)
{
    m_btnImage.ShowWindow(nTab == 0 ? SW_SHOW : SW_HIDE);
    m_listHeader.ShowWindow(nTab == 1 ? SW_SHOW : SW_HIDE);
}

void CDlgSeriesPreview::OnSelChangeTab()
{
    // Anything but the second tab, including no selection at all, shows the image.
    ShowPage(m_tabView.GetCurSel() == 1 ? 1 : 0);
}

void CDlgSeriesPreview::InitHeaderList()
{
    m_listHeader.SetExtendedStyle(m_listHeader.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InitListColumns(&m_listHeader, {{DialogText::Load(u"Tag"), 85},
                                    {DialogText::Load(u"Description"), 185},
                                    {DialogText::Load(u"VR"), 30},
                                    {DialogText::Load(u"Size"), 55},
                                    {DialogText::Load(u"Value"), 200}});
}

void CDlgSeriesPreview::FillHeaderList(CDicomHeader* pHeader)
{
    m_listHeader.DeleteAllItems();
    if (!pHeader) return;
    const CStringA charset = pHeader->GetCodePageString();
    int row = 0;
    for (unsigned long i = 0; i < pHeader->GetTagCount(); ++i)
    {
        const CDicomTag* pTag = pHeader->GetTag(i);
        // Skipped elements take up no row, so a row number need not equal the element's index; the
        // double click therefore searches by tag.
        if (!pTag) continue;
        CString text;
        // OnDblClkHeaderList parses this text back with the same pattern, so the two formats must
        // change together.
        text.Format(u"%04X, %04X", pTag->GetGroup(), pTag->GetElement());
        row = m_listHeader.InsertItem(row, text);
        m_listHeader.SetItemText(row, 1, CString(pTag->GetDescription()));
        m_listHeader.SetItemText(row, 2, CString(pTag->GetVR()));
        // An undefined length appears as the marker the file holds for it, not as the number of
        // bytes.
        if (pTag->IsUndefinedLength())
            text = u"FFFFFFFF";
        else
            text.Format(u"%u", pTag->GetDataSize());
        m_listHeader.SetItemText(row, 3, text);
        CString value = DataToCString(*pTag, charset);
        if (value.GetLength() > kLongestValue) value = value.Left(kCutValue) + u"...";
        m_listHeader.SetItemText(row, 4, value);
        ++row;
    }
}

void CDlgSeriesPreview::LoadFrame()
{
    // Dropped first, so that a frame that cannot be loaded shows the grey ground and not the
    // previous picture.
    m_pBitmap.reset();
    if (m_pFile)
    {
        FillHeaderList(m_pFile);
        if (m_nFrame >= 0)
            if (MCImage* pImage = m_pFile->GetImage(static_cast<unsigned int>(m_nFrame)))
                m_pBitmap = std::make_unique<MCBitmap>(pImage, m_pFile, true);
        return;
    }
    if (!m_pSeries || m_nFrame < 0) return;
    CDicomFrame* pFrame = m_pSeries->GetFrame(static_cast<unsigned long>(m_nFrame));
    if (!pFrame) return;
    CDicomFile* pHeader = pFrame->GetDicomFile();
    if (pHeader) FillHeaderList(pHeader);
    if (MCImage* pImage = pFrame->GetImage()) m_pBitmap = std::make_unique<MCBitmap>(pImage, pHeader, true);
}

void CDlgSeriesPreview::DrawPreview(LPDRAWITEMSTRUCT pDrawItem)
{
    if (!pDrawItem || !pDrawItem->pCanvas) return;
    ICanvas& canvas = *pDrawItem->pCanvas;
    // Drawing starts at 0, 0; only the size of the item's rectangle is used.
    const CRect client(0, 0, pDrawItem->rcItem.Width(), pDrawItem->rcItem.Height());
    const int W = client.Width(), H = client.Height();
    if (!m_pBitmap)
    {
        canvas.FillRect(client, kDarkGrey);
        return;
    }
    const int w = m_pBitmap->GetWidth(), h = m_pBitmap->GetHeight();
    // A picture without size leaves the button as it was.
    if (!m_pBitmap->GetBitmap() || w <= 0 || h <= 0) return;
    canvas.FillRect(client, kBlack);
    // The smaller ratio keeps the whole picture visible and its proportions intact, with a margin
    // of about a pixel. A 402 x 302 button and an 800 x 400 picture give min(0.5, 0.75) = 0.5,
    // hence 400 x 200 placed at 1, 51. Small pictures are enlarged the same way.
    const double scale = std::min(double(W - 2) / w, double(H - 2) / h);
    const int dw = static_cast<int>(w * scale), dh = static_cast<int>(h * scale);
    const int x = dw < W ? (W - dw) / 2 : 0;
    const int y = dh < H ? (H - dh) / 2 : 0;
    canvas.DrawBitmap(*m_pBitmap->GetBitmap(), CRect(x, y, x + dw, y + dh), CRect(0, 0, w, h));
    // The text over the picture needs the file, so a series preview shows the bare image.
    if (!m_pFile) return;
    int nCenter = 0, nWidth = 0;
    StoredWindow(*m_pFile, m_nFrame, nCenter, nWidth);
    DrawImageInformation(canvas, m_nFrame, m_pFile, nCenter, nWidth, x, y, dw, dh, -0.01, scale, true);
}

void CDlgSeriesPreview::GoToFrame(int nFrame)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires; without
    // frames the result is 0.
    m_nFrame = std::clamp(nFrame, 0, std::max(0, m_nFrameCount - 1));
    // Writes the limited number to the edit field, so it must follow the assignment above.
    UpdateData(FALSE);
    m_sliderFrame.SetPos(m_nFrame);
    LoadFrame();
    m_btnImage.Invalidate(FALSE);
}

void CDlgSeriesPreview::OnHScroll(UINT, UINT, CWnd*)
{
    GoToFrame(m_sliderFrame.GetPos());
    Default();
}

void CDlgSeriesPreview::OnDeltaPosFrame(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    // The delta is subtracted: -1 at frame 4 leads to frame 5. GoToFrame limits a step past either
    // end.
    GoToFrame(m_sliderFrame.GetPos() - (pUpDown ? pUpDown->iDelta : 0));
    *pResult = 0;
}

void CDlgSeriesPreview::OnDblClkHeaderList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // In a series preview a double click does nothing.
    if (!m_pFile) return;
    const int row = m_listHeader.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    unsigned int group = 0, element = 0;
    if (std::sscanf(m_listHeader.GetItemText(row, 0).ToUtf8().c_str(), "%04X, %04X", &group, &element) != 2)
        return;
    CDicomTag* pTag = nullptr;
    // Looks through the file's own list of elements and stops at the first match.
    for (unsigned long i = 0; i < m_pFile->GetTagCount() && !pTag; ++i)
        if (CDicomTag* p = m_pFile->GetTag(i); p && p->GetGroup() == group && p->GetElement() == element)
            pTag = p;
    if (!pTag) return;

    const CStringA vr = pTag->GetVR();
    const bool bUndefined = pTag->IsUndefinedLength();
    // Besides SQ, an element of undefined length is treated as a sequence if its type is UN or the
    // file has implicit VR, where the type is not stored with the element.
    if (vr == "SQ" || (vr == "UN" && bUndefined) || (m_pFile->IsImplicitVR() && bUndefined))
    {
        if (pTag->GetSQTagCount() == 0)
            MessageBox(DialogText::Load(u"The sequence is empty"), nullptr, MB_OK);
        else if (m_fnViewSequence)
            m_fnViewSequence(m_pFile, pTag, this);
        return;
    }
    // The viewer gets a copy of the bytes the element holds: an element of undefined length holds only
    // its fragments, never 0xFFFFFFFF bytes.
    if (vr == "OB" || vr == "OW" || vr == "UN" || vr.IsEmpty())
    {
        if (m_fnViewBytes) m_fnViewBytes(*pTag, this);
        return;
    }
    // Text and other remaining types open no viewer; the list already shows their value.
    if (vr == "SS" || vr == "US" || vr == "SL" || vr == "UL" || vr == "FL" || vr == "FD" || vr == "OF")
        if (m_fnViewNumbers) m_fnViewNumbers(pTag, this);
}

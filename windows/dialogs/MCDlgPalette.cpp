/*
 * Fills a colour table once when the dialog opens and paints a strip of the same colours whenever
 * the drawn button asks for it. Both take their data from Entries and their length from
 * GetEntryCount, which prefer the display map over the image's own palette. The two must keep
 * agreeing on that choice, because callers index the entries up to the count without another null
 * check.
 */
#include "MCDlgPalette.h"

#include "CWinApp.h"
#include "DialogText.h"
#include "DisplayColourMaps.h"
#include "ICanvas.h"
#include "MCImage.h"

#include <QTreeWidget>

MCDlgPalette::MCDlgPalette()
    : MCDialogEx(4465, nullptr, true), m_btnStrip([this](LPDRAWITEMSTRUCT p) { DrawStrip(p); })
{
    MapCommand(3361, [this]() { OnHelp(); });
}

void MCDlgPalette::DoDataExchange(CDataExchange* pDX)
{
    MCDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, 3341, m_btnStrip);
    DDX_Control(pDX, 3046, m_listPalette);
}

// Null without a loaded image, even when a display map is set.
const tagINVRGBQUAD* MCDlgPalette::Entries() const
{
    if (!m_pImage || !m_pImage->GetImage()) return nullptr;
    return m_pDisplayMap ? m_pDisplayMap : m_pImage->GetImagePalette();
}

int MCDlgPalette::GetEntryCount() const
{
    // A display map has a fixed 256 entries, but still counts as empty without an image, as
    // Entries returns null then.
    if (m_pDisplayMap) return m_pImage && m_pImage->GetImage() ? 256 : 0;
    if (!m_pImage || !m_pImage->GetImage() || !m_pImage->GetImagePalette()) return 0;
    // The size goes through int, so a count too large for it turns negative and ends as 0 below. A
    // header count of 300 is cut to 256.
    const long long count = static_cast<int>(m_pImage->GetPaletteSize());
    return count <= 0 ? 0 : static_cast<int>(std::min<long long>(count, 256));
}

COLORREF MCDlgPalette::GetCellBackground(int nRow, int nSubItem) const
{
    // Column 4 is the swatch. The row test also ensures that Entries is not null, since the count
    // is 0 whenever it would be.
    if (nSubItem == 4 && nRow >= 0 && nRow < GetEntryCount())
    {
        const tagINVRGBQUAD& e = Entries()[nRow];
        return RGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
    }
    return RGB(224, 224, 224);
}

BOOL MCDlgPalette::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!m_pImage)
    {
        // The caller sees -1 when it gave no image; an image without a palette still opens, with
        // an empty table.
        EndDialog(-1);
        return TRUE;
    }
    m_listPalette.SetExtendedStyle(m_listPalette.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                                   LVS_EX_GRIDLINES);
    InitListColumns(&m_listPalette, {{u"#", 30},
                                     {DialogText::Load(u"Red"), 70},
                                     {DialogText::Load(u"Green"), 70},
                                     {DialogText::Load(u"Blue"), 70},
                                     {DialogText::Load(u"Color"), 80}});
    m_listPalette.DeleteAllItems();
    const int count = GetEntryCount();
    const tagINVRGBQUAD* pEntries = count > 0 ? Entries() : nullptr;
    const auto number = [](int v) { return CString::FromUtf8(std::to_string(v)); };
    // The colours are set on the Qt items directly; if the widget is not a tree, the rows keep
    // their text and go uncoloured.
    auto* pTree = qobject_cast<QTreeWidget*>(m_listPalette.GetWidget());
    for (int i = 0; i < count; ++i)
    {
        const tagINVRGBQUAD& e = pEntries[i];
        const int row = m_listPalette.InsertItem(i, number(i));
        m_listPalette.SetItemText(row, 1, number(e.rgbRed));
        m_listPalette.SetItemText(row, 2, number(e.rgbGreen));
        m_listPalette.SetItemText(row, 3, number(e.rgbBlue));
        m_listPalette.SetItemText(row, 4, u"  ");
        // Each row's cells take their colours at once; the list has no drawing pass of its own.
        if (QTreeWidgetItem* pItem = pTree ? pTree->topLevelItem(row) : nullptr)
            for (int sub = 0; sub < 5; ++sub)
            {
                const COLORREF c = GetCellBackground(row, sub);
                pItem->setBackground(sub, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
                // Black text is fixed for every cell, whatever the swatch or the system theme.
                pItem->setForeground(sub, QColor(Qt::black));
            }
    }
    return TRUE;
}

void MCDlgPalette::DrawStrip(LPDRAWITEMSTRUCT drawItem) const
{
    if (!drawItem || !drawItem->pCanvas) return;
    const int count = GetEntryCount();
    const tagINVRGBQUAD* pEntries = count > 0 ? Entries() : nullptr;
    const CRect& rc = drawItem->rcItem;
    // Centring uses 256 even when fewer entries exist, so a short palette starts at the same place
    // as a full one. A width of 300 gives left = 22 and puts entry 255 at 277; a width of 200
    // gives -28, so the first 28 lines start left of 0.
    const int left = (rc.Width() - 256) / 2;
    for (int i = 0; i < count; ++i)
    {
        const tagINVRGBQUAD& e = pEntries[i];
        drawItem->pCanvas->Line(CPoint(left + i, rc.top), CPoint(left + i, rc.bottom),
                                GfxColor{e.rgbRed, e.rgbGreen, e.rgbBlue, 255}, 1);
    }
}

void MCDlgPalette::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp()) pApp->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}

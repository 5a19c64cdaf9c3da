#include "MCDialogEx.h"

#include "CComboBox.h"
#include "CEdit.h"
#include "CListCtrl.h"
#include "CMessagePump.h"
#include "CStatic.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "ITextMeasurer.h"
#include "QtConvert.h"
#include "WinServices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

MCDialogEx::MCDialogEx(UINT templateId, CWnd* parent, bool title)
    : CDialogEx(templateId, parent), m_bTitle(title)
{
}

int MCDialogEx::GetTitleHeight()
{
    return GetTextMeasurer()->MeasureText(u"Test", MCButtonColor::BandFont()).cy;
}

void MCDialogEx::MoveControlsDown()
{
    const int dy = m_nTitleHeight + 9;
    for (CWnd* child : GetChildWindows())
    {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->MoveWindow(r.left, r.top + dy, r.Width(), r.Height(), TRUE);
    }
}

BOOL MCDialogEx::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (!m_bTitle)
    {
        TranslateWindow(this);
        return TRUE;
    }
    m_nTitleHeight = GetTitleHeight() + 8;
    CString title;
    GetTitle(title);
    // The window names the dialog as its band does, so that a task bar or window list tells dialogs apart.
    SetWindowText(title.IsEmpty() ? g_strAppTitle : DialogText::Load(title));
    CRect outer;
    GetWindowRect(&outer);
    MoveWindow(outer.left, outer.top, outer.Width(), outer.Height() + m_nTitleHeight + 9, TRUE);
    MoveControlsDown();
    CRect client;
    GetClientRect(&client);
    m_btnTitle.Create(u"", 0x1800808B | WS_CHILD, CRect(11, 9, client.Width() - 11, m_nTitleHeight + 9), this,
                      1001);
    m_btnTitle.m_strText = DialogText::Load(title);
    TranslateWindow(this);
    return TRUE;
}

void MCDialogEx::SetTitle(const CString& text)
{
    if (m_btnTitle.GetSafeHwnd())
    {
        if (m_btnTitle.m_strText == text) return;
        m_btnTitle.m_strText = text;
        SetWindowText(text);
        m_btnTitle.Invalidate(FALSE);
        PumpMessages();
        return;
    }
    SetWindowText(text);
}

void MCDialogEx::GetTitle(CString& text)
{
    if (m_btnTitle.GetSafeHwnd())
        text = m_btnTitle.m_strText;
    else
        GetWindowText(text);
}

void MCDialogEx::TranslateWindow(CWnd* window)
{
    if (!window || !window->GetSafeHwnd()) return;
    const CString caption = window->GetWindowText();
    const CString translated = DialogText::Load(caption);
    if (translated != caption) window->SetWindowText(translated);
    const int lc = DialogText::CurrentLocale();
    for (CWnd* child : window->GetChildWindows())
    {
        const CString text = child->GetWindowText();
        const CString t = DialogText::Find(lc, text);
        // Combo boxes show their selection as their text; their items are handled below.
        if (t != text && !dynamic_cast<CComboBox*>(child)) child->SetWindowText(t);
        if (auto* combo = dynamic_cast<CComboBox*>(child))
        {
            for (int i = 0; i < combo->GetCount(); ++i)
            {
                CString item;
                combo->GetLBText(i, item);
                const CString ti = DialogText::Find(lc, item);
                if (ti != item)
                {
                    combo->DeleteString(i);
                    combo->InsertString(i, ti);
                }
            }
        }
        if (dynamic_cast<CEdit*>(child) || dynamic_cast<CStatic*>(child))
        {
            if (lc == 10 || lc == 11)
                child->ModifyStyleEx(0, WS_EX_RTLREADING);
            else
                child->ModifyStyleEx(WS_EX_RTLREADING, 0);
        }
    }
}

void PumpMessages()
{
    CMessagePump::Pump();
}

bool PumpMessagesUntilQuit()
{
    return CMessagePump::PumpUntilQuit();
}

CString GetDocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo::exists(folder)) folder = QDir::homePath();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) folder = QDir::rootPath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return FromQString(folder);
}

void InitListColumns(CListCtrl* list, const std::vector<std::pair<CString, int>>& columns)
{
    if (!list || !list->GetSafeHwnd()) return;
    const int existing = list->GetHeaderCtrl()->GetItemCount();
    for (int i = 0; i < existing; ++i)
        list->DeleteColumn(0);
    list->ModifyStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (columns.empty()) return;
    const double scale = CWinServices::DesktopMetrics().DesktopRect().Width() / 1920.0;
    for (size_t i = 0; i < columns.size(); ++i)
        list->InsertColumn(static_cast<int>(i), columns[i].first, LVCFMT_LEFT,
                           static_cast<int>(columns[i].second * scale), static_cast<int>(i));
}

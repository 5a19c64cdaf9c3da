#include "CDlgWaitProgress.h"

#include "CMessagePump.h"
#include "DialogText.h"
#include "WinServices.h"

double GetUsableMemoryMB()
{
    const auto bytes = CWinServices::MemoryStatus().AvailableBytes();
    if (!bytes) return 0.0;
    return static_cast<double>(*bytes) / 1048576.0 / 1.25;
}

CDlgWaitProgress::CDlgWaitProgress()
    : MCDialogEx(1005, nullptr, true), m_strText(DialogText::Load(CString(u"Please wait..."))),
      m_strFormat(u"Step %d From %d")
{
    MapCommand(33760, [this]() { OnRefresh(); });
}

CDlgWaitProgress::~CDlgWaitProgress()
{
    CMessagePump::UnregisterBusyWindow(this);
}

BOOL CDlgWaitProgress::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    CMessagePump::RegisterBusyWindow(this, 0);
    return TRUE;
}

void CDlgWaitProgress::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 5600, m_progress);
    DDX_Text(pDX, 2004, m_strText);
}

void CDlgWaitProgress::OnRefresh()
{
    const int step = m_nStep;
    const int count = m_nCount;
    m_progress.SetPos(step);
    // A format naming fewer conversions leaves the later arguments unread.
    m_strText.Format(m_strFormat, step, count, GetUsableMemoryMB());
    UpdateData(FALSE);
    PumpMessages();
}

void CDlgWaitProgress::OnTimer(UINT_PTR)
{
    OnRefresh();
}

void CDlgWaitProgress::OnDestroy()
{
    CMessagePump::UnregisterBusyWindow(this);
}

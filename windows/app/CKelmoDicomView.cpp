#include "CKelmoDicomView.h"

#include "CDicomDoc.h"
#include "CDicomImageView.h"
#include "CFrameWnd.h"
#include "CLocale.h"
#include "CWinApp.h"
#include "QtConvert.h"
#include "WinServices.h"

#include <QTabWidget>

CKelmoDicomView::CKelmoDicomView(CDicomDoc* pDoc, CFrameWnd* pFrame) : m_pDoc(pDoc), m_pFrame(pFrame) {}

CKelmoDicomView::~CKelmoDicomView()
{
    if (m_pFrame && m_pFrame->GetActiveView() == m_pImageView.get()) m_pFrame->SetActiveView(nullptr, FALSE);
}

bool CKelmoDicomView::ReadSeriesTabFirst()
{
    CWinApp* pApp = AfxGetApp();
    const CString version = pApp->GetProfileString(u"Version", u"Product Version", u"1.0.0.0");
    if (version.IsEmpty() || version == CString(u"1.0.0.0"))
        pApp->WriteProfileInt(u"Settings", u"Use Series Window As First", 1);
    return pApp->GetProfileInt(u"Settings", u"Use Series Window As First", 1) == 1;
}

bool CKelmoDicomView::Create(QWidget* pParent)
{
    m_bSeriesTabFirst = ReadSeriesTabFirst();
    m_pTabs = new QTabWidget(pParent);
    m_pTabs->setTabPosition(QTabWidget::South);
    const double dScale = CWinServices::DesktopMetrics().DesktopRect().Height() / 1080.0;
    m_pImageView = std::make_unique<CDicomImageView>(m_pDoc, dScale);
    if (!m_pImageView->Create(m_pTabs, m_pDoc)) return false;
    // The series view takes the first place when the setting asks for it; until it exists the frames
    // view is the only tab.
    m_pTabs->addTab(m_pImageView->GetWidget(), ToQString(CString(CLocale::LoadText(u"Frames "))));
    if (m_pFrame) m_pFrame->SetActiveView(m_pImageView.get());
    if (m_pDoc) m_pDoc->SetActiveView(m_pImageView.get());
    return true;
}

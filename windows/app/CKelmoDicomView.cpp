/*
 * Puts the 2D, MPR and 3D views into one tab widget and keeps the visible tab, the frame's active
 * view and the document's active view in step. Create builds the views in tab order, sets the
 * first active view by hand and connects the tab signal last. From then on a tab change runs
 * OnTabChanged, while the document's hook reaches Show3DModelTab, which does the same switch with
 * signals blocked. Frame and document hold plain pointers to the views, so the destructor
 * withdraws those pointers and the hooks before the views are deleted.
 */
#include "CKelmoDicomView.h"

#include "C3DView.h"
#include "CDicomDoc.h"
#include "CDicomImageView.h"
#include "CDicomMPRView.h"
#include "CDlgDicomHeader.h"
#include "CDicomSeriesView.h"
#include "CFrameWnd.h"
#include "CLocale.h"
#include "CWinApp.h"
#include "QtConvert.h"
#include "WinServices.h"

#include <QSignalBlocker>
#include <QTabWidget>

CKelmoDicomView::CKelmoDicomView(CDicomDoc* pDoc, CFrameWnd* pFrame) : m_pDoc(pDoc), m_pFrame(pFrame) {}

CKelmoDicomView::~CKelmoDicomView()
{
    // The tab widget belongs to its Qt parent and can outlive this object. The connected lambda
    // captures this and has no context object, so Qt would not drop the connection by itself.
    if (m_pTabs) QObject::disconnect(m_pTabs, nullptr, nullptr, nullptr);
    if (m_pDoc) m_pDoc->m_fnShow3DModelTab = nullptr;
    if (m_p3DView)
    {
        // The 3D view is deleted here, so both active-view pointers must let go of it first.
        if (m_pFrame && m_pFrame->GetActiveView() == m_p3DView.get()) m_pFrame->SetActiveView(nullptr, FALSE);
        if (m_pDoc && m_pDoc->GetActiveView() == m_p3DView.get()) m_pDoc->SetActiveView(nullptr);
        m_p3DView.reset();
    }
    // These three views are deleted by their unique_ptr members after this body ends. Here they
    // are just withdrawn as active views, so neither frame nor document is left pointing at a
    // deleted one.
    for (CDicomImageView* pView : {m_pImageView.get(), static_cast<CDicomImageView*>(m_pSeriesView.get()),
                                   static_cast<CDicomImageView*>(m_pMPRView.get())})
    {
        if (!pView) continue;
        if (m_pFrame && m_pFrame->GetActiveView() == pView) m_pFrame->SetActiveView(nullptr, FALSE);
        if (m_pDoc && m_pDoc->GetActiveView() == pView) m_pDoc->SetActiveView(nullptr);
    }
}

void CKelmoDicomView::TranslateTabs()
{
    // Runs in Create and again after each language change. Tabs are looked up by their widget, not
    // by a fixed index, because the first two trade places with the setting.
    if (!m_pTabs) return;
    const std::pair<QWidget*, const char16_t*> tabs[] = {
        {m_pSeriesView ? m_pSeriesView->GetWidget() : nullptr, u"Series(p) "},
        {m_pImageView ? m_pImageView->GetWidget() : nullptr, u"Frames "},
        {m_p3DView ? m_p3DView->GetWidget() : nullptr, u"3D Model "}};
    for (const auto& [pWidget, key] : tabs)
    {
        const int nTab = pWidget ? m_pTabs->indexOf(pWidget) : -1;
        if (nTab >= 0) m_pTabs->setTabText(nTab, ToQString(CString(CLocale::LoadText(key))));
    }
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
    // Scale against a desktop 1080 pixels high: 2160 gives 2.0, 1080 gives 1.0.
    const double dScale = CWinServices::DesktopMetrics().DesktopRect().Height() / 1080.0;
    m_pImageView = std::make_unique<CDicomImageView>(m_pDoc, dScale);
    // "From Header..." of the annotation entry picks with the header viewer of the series.
    m_pImageView->m_fnPickFromHeader =
        [](CDicomSeries* pSeries, UINT nHelpContext, int& nGroup, int& nElement, CString& strValue)
    {
        // The dialog works on its own copies. The caller's group, element and value change on OK
        // alone; a cancel returns false and leaves them as they were.
        CDlgDicomHeader dlg(nHelpContext, pSeries);
        dlg.m_nGroup = nGroup;
        dlg.m_nElement = nElement;
        if (dlg.DoModal() != IDOK) return false;
        nGroup = dlg.m_nGroup;
        nElement = dlg.m_nElement;
        strValue = dlg.m_strValue;
        return true;
    };
    if (!m_pImageView->Create(m_pTabs, m_pDoc)) return false;
    m_pSeriesView = std::make_unique<CDicomSeriesView>(m_pDoc, dScale);
    m_pSeriesView->m_fnPickFromHeader = m_pImageView->m_fnPickFromHeader;
    if (!m_pSeriesView->Create(m_pTabs, m_pDoc)) return false;
    // The series view takes the first place when the setting asks for it.
    const QString strSeries = ToQString(CString(CLocale::LoadText(u"Series(p) ")));
    const QString strFrames = ToQString(CString(CLocale::LoadText(u"Frames ")));
    // Either way these two take indices 0 and 1. MPR then gets 2 and the 3D model 3, which
    // k3DModelTab counts on, so a tab added before them must change that constant.
    if (m_bSeriesTabFirst)
    {
        m_pTabs->addTab(m_pSeriesView->GetWidget(), strSeries);
        m_pTabs->addTab(m_pImageView->GetWidget(), strFrames);
    }
    else
    {
        m_pTabs->addTab(m_pImageView->GetWidget(), strFrames);
        m_pTabs->addTab(m_pSeriesView->GetWidget(), strSeries);
    }
    m_pMPRView = std::make_unique<CDicomMPRView>(m_pDoc, dScale);
    if (!m_pMPRView->Create(m_pTabs, m_pDoc)) return false;
    // The abbreviation reads the same in every language: no table holds it.
    m_pTabs->addTab(m_pMPRView->GetWidget(), ToQString(CString(u"MPR ")));
    m_p3DView = std::make_unique<C3DView>(m_pDoc);
    if (!m_p3DView->Create(m_pTabs)) return false;
    m_pTabs->addTab(m_p3DView->GetWidget(), ToQString(CString(CLocale::LoadText(u"3D Model "))));
    // The hook captures this; the destructor clears it.
    if (m_pDoc) m_pDoc->m_fnShow3DModelTab = [this] { Show3DModelTab(); };
    TranslateTabs();
    CDicomImageView* pFirst = m_bSeriesTabFirst ? m_pSeriesView.get() : m_pImageView.get();
    if (m_pFrame) m_pFrame->SetActiveView(pFirst);
    if (m_pDoc) m_pDoc->SetActiveView(pFirst);
    // Connected after all tabs are added: the first addTab already makes a tab current and would
    // run OnTabChanged while views are still missing. That is why the active view is set by hand
    // above.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, [this](int nTab) { OnTabChanged(nTab); });
    return true;
}

void CKelmoDicomView::Show3DModelTab()
{
    if (!m_pTabs || !m_p3DView) return;
    {
        // With the signal blocked OnTabChanged does not run, so both active-view pointers are set
        // below. The inner scope ends the blocking right after the switch.
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentWidget(m_p3DView->GetWidget());
    }
    if (m_pFrame) m_pFrame->SetActiveView(m_p3DView.get());
    if (m_pDoc) m_pDoc->SetActiveView(m_p3DView.get());
}

void CKelmoDicomView::OnTabChanged(int nTab)
{
    // An index without a tab, such as -1, gives a null widget, matches no view and ends at the
    // null check below.
    QWidget* pWidget = m_pTabs ? m_pTabs->widget(nTab) : nullptr;
    // The 3D view is no CDicomImageView and has no tiles to fit, so it is handled apart and
    // returns early.
    if (m_p3DView && pWidget == m_p3DView->GetWidget())
    {
        if (m_pFrame) m_pFrame->SetActiveView(m_p3DView.get());
        if (m_pDoc) m_pDoc->SetActiveView(m_p3DView.get());
        return;
    }
    CDicomImageView* pView = nullptr;
    if (m_pImageView && pWidget == m_pImageView->GetWidget())
        pView = m_pImageView.get();
    else if (m_pSeriesView && pWidget == m_pSeriesView->GetWidget())
        pView = m_pSeriesView.get();
    else if (m_pMPRView && pWidget == m_pMPRView->GetWidget())
        pView = m_pMPRView.get();
    if (!pView) return;
    // A view laid out while its tab was hidden had no room for its images: they fit once it shows.
    for (int i = 0; i < pView->GetTileCount(); ++i)
        if (const CTile* pTile = pView->GetMode().GetTile(static_cast<uint32_t>(i));
            pTile && (pTile->m_rcDest.Width() <= 0 || pTile->m_rcDest.Height() <= 0))
        {
            // One call lays out the whole view, so the first tile without width or height is
            // enough to end the search.
            pView->RecalcLayoutAndFit();
            break;
        }
    if (m_pFrame) m_pFrame->SetActiveView(pView);
    if (!m_pDoc) return;
    m_pDoc->SetActiveView(pView);
    // The active view is set before the volumes are requested, and the volumes before the MPR view
    // is told of the series. The Frames view is refreshed too; the series view gets no such call
    // here.
    if (pView == m_pMPRView.get())
    {
        m_pDoc->CreateOrientationVolumes(false);
        m_pMPRView->OnSeriesChanged(true);
    }
    else if (pView == m_pImageView.get())
        pView->OnSeriesChanged(true);
}

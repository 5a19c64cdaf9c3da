// The main window's tabbed view: one tab per view ("Series(p) ", "Frames ", "MPR " and "3D Model "), the
// series tab first when the "Use Series Window As First" setting asks for it.
#pragma once

#include <memory>

class C3DView;
class CDicomDoc;
class CDicomImageView;
class CDicomMPRView;
class CDicomSeriesView;
class CFrameWnd;
class QTabWidget;
class QWidget;

class CKelmoDicomView
{
  public:
    CKelmoDicomView(CDicomDoc* pDoc, CFrameWnd* pFrame);
    ~CKelmoDicomView();

    // Makes the tabs inside the parent; the view of the first tab becomes the frame's active view.
    bool Create(QWidget* pParent);
    QTabWidget* GetTabWidget() const { return m_pTabs; }
    CDicomImageView* GetImageView() const { return m_pImageView.get(); }
    CDicomSeriesView* GetSeriesView() const { return m_pSeriesView.get(); }
    CDicomMPRView* GetMPRView() const { return m_pMPRView.get(); }
    C3DView* Get3DView() const { return m_p3DView.get(); }
    // The index of the "3D Model " tab.
    static constexpr int k3DModelTab = 3;
    // Shows the 3D Model tab without the tab-change handling.
    void Show3DModelTab();
    // Makes the view of the tab the frame's and the document's active view; the MPR view then has the
    // active series' reconstructions built.
    void OnTabChanged(int nTab);

    // Names the tabs in the interface language.
    void TranslateTabs();

    // At the first start (no stored product version) "Settings"/"Use Series Window As First" is written
    // as 1; the stored value then says whether the series tab goes first.
    static bool ReadSeriesTabFirst();
    bool IsSeriesTabFirst() const { return m_bSeriesTabFirst; }

  private:
    CDicomDoc* m_pDoc;
    CFrameWnd* m_pFrame;
    QTabWidget* m_pTabs = nullptr;
    std::unique_ptr<CDicomImageView> m_pImageView;
    std::unique_ptr<CDicomSeriesView> m_pSeriesView;
    std::unique_ptr<CDicomMPRView> m_pMPRView;
    std::unique_ptr<C3DView> m_p3DView;
    bool m_bSeriesTabFirst = true;
};

// The main window's tabbed view: one tab per image view ("Frames " now), the first tab chosen by the
// "Use Series Window As First" setting.
#pragma once

#include <memory>

class CDicomDoc;
class CDicomImageView;
class CFrameWnd;
class QTabWidget;
class QWidget;

class CKelmoDicomView
{
  public:
    CKelmoDicomView(CDicomDoc* pDoc, CFrameWnd* pFrame);
    ~CKelmoDicomView();

    // Makes the tabs inside the parent; the frames view becomes the frame's active view.
    bool Create(QWidget* pParent);
    QTabWidget* GetTabWidget() const { return m_pTabs; }
    CDicomImageView* GetImageView() const { return m_pImageView.get(); }

    // At the first start (no stored product version) "Settings"/"Use Series Window As First" is written
    // as 1; the stored value then says whether the series tab goes first.
    static bool ReadSeriesTabFirst();
    bool IsSeriesTabFirst() const { return m_bSeriesTabFirst; }

  private:
    CDicomDoc* m_pDoc;
    CFrameWnd* m_pFrame;
    QTabWidget* m_pTabs = nullptr;
    std::unique_ptr<CDicomImageView> m_pImageView;
    bool m_bSeriesTabFirst = true;
};

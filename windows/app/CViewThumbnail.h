// The strip of series thumbnails: one picture per open series, the active one marked. A click or a drag
// puts its series into the series view (or takes it out of a tile).
#pragma once

#include "CRect.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDicomDoc;
class CDicomImageView;
class CDicomSeriesView;
class QListWidget;
class QWidget;

class CViewThumbnail
{
  public:
    explicit CViewThumbnail(CDicomDoc* pDoc);

    // Makes the list widget as a child of the parent.
    QWidget* Create(QWidget* pParent);
    // Brings the pictures up to date with the open series: new series get one, changed ones a new one.
    void Refresh();
    int GetItemCount() const;
    // The list widget (null before Create).
    QListWidget* GetList() const { return m_pList; }
    // What a click on the thumbnail of an open series does.
    void OnThumbnailClicked(int nIndex);
    // The views a thumbnail goes to: the series view and the other image views (frames, MPR); each view's
    // widget takes dropped thumbnails. fnFirstTab switches the tab view to its first tab.
    void SetViews(CDicomSeriesView* pSeriesView, std::vector<CDicomImageView*> vOtherViews);
    // A thumbnail dragged over an image view (null: over none) at a client point; the view marks the drop.
    void OnDragOver(CDicomImageView* pView, CPoint pt);
    // The thumbnail of open series nIndex dropped on an image view at a client point.
    void OnDrop(CDicomImageView* pView, CPoint pt, int nIndex);
    // The drag of thumbnails ended without a drop on a view.
    void OnDragEnd();

    // Switches the tab view to its first tab; a click that loads a series from another view (the 3D
    // view) shows the series view's tab first. Empty without a tab view.
    std::function<void()> m_fnFirstTab;

  private:
    // Puts a series into the series view as a click, or a drop on another view, does.
    void LoadIntoSeriesView(int nIndex);

    CDicomDoc* m_pDoc;
    QListWidget* m_pList = nullptr;
    CDicomSeriesView* m_pSeriesView = nullptr;
    std::vector<CDicomImageView*> m_vOtherViews;
    CDicomImageView* m_pDragView = nullptr;
    // Per shown item: the series id and the frame count its picture was made with.
    std::vector<std::pair<uint64_t, unsigned long>> m_vShown;
};

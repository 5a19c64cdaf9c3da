// Shows a media directory as a tree: the directory, its patients, their studies and, when asked, their
// series and the series' images. Each item carries the record it stands for.
#pragma once

#include "CBitmap.h"
#include "CImageList.h"
#include "CTreeCtrl.h"

#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomHeader;

// What one tree item stands for. Indices count from 0 within their parent record.
struct _MTREEITEM
{
    int nLevel = 0; // 0 directory, 1 patient, 2 study, 3 series, 4 image
    int nPatient = 0;
    int nStudy = 0;
    int nSeries = 0;
    int nImage = 0;
    // The record's own data-set field; null for the directory item.
    CDicomHeader** ppHeader = nullptr;
};

class MCTreeDicomDir : public CTreeCtrl
{
  public:
    MCTreeDicomDir();
    ~MCTreeDicomDir() override;

    // Shows another directory (null: none) with these levels. The directory shown already is kept as
    // it is, flags included. The directory is not owned: give the tree another one, or null, before it
    // goes.
    void SetDicomDir(CDicomDir* pDicomDir, bool bShowSeries, bool bShowImages);
    void FillTree();
    void FreeItems();
    // Fills the tree again in the interface language of now; the series shown stays highlighted.
    void Retranslate();
    // Highlights the item of the directory's series record (none: no highlight) and scrolls to it.
    void SelectSeries(const CDicomDirSeries* pRecord);
    // The record of an item; null for none.
    _MTREEITEM* GetItemRecord(HTREEITEM item) const;

    CDicomDir* m_pDicomDir = nullptr;
    bool m_bShowSeries = true;
    bool m_bShowImages = true;
    CImageList m_imageList;
    CBitmap m_bitmap;
    std::vector<std::unique_ptr<_MTREEITEM>> m_vItems;
    const CDicomDirSeries* m_pSelectedSeries = nullptr;

  private:
    HTREEITEM AddItem(const CString& text, int level, HTREEITEM parent, const _MTREEITEM& record);
};

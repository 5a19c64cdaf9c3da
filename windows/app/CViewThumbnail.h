// The strip of series thumbnails: one picture per open series, the active one marked; a click makes its
// series the active one.
#pragma once

#include <cstdint>
#include <vector>

class CDicomDoc;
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
    // What a click on the thumbnail of an open series does.
    void OnThumbnailClicked(int nIndex);

  private:
    CDicomDoc* m_pDoc;
    QListWidget* m_pList = nullptr;
    // Per shown item: the series id and the frame count its picture was made with.
    std::vector<std::pair<uint64_t, unsigned long>> m_vShown;
};

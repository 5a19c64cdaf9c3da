// The picture box of the open-file dialog: a square picture of the file under selection, centred in the
// box (fitted when the box is smaller), or the bare box when the file gives none.
#pragma once

#include "CStatic.h"

class CBitmap;
class ICanvas;

class CFilePreview : public CStatic
{
  public:
    // Makes the box as an owner-drawn child of the parent.
    BOOL Create(const CRect& rect, CWnd* pParent);
    // Shows the picture (not owned, null for none) until the next call, and repaints.
    void SetPicture(const CBitmap* pPicture);
    const CBitmap* GetPicture() const { return m_pPicture; }
    // The box in its client rectangle: the background, then the picture.
    void Draw(ICanvas& canvas, const CRect& client) const;
    void DrawItem(LPDRAWITEMSTRUCT pDrawItem) override;

  private:
    const CBitmap* m_pPicture = nullptr;
};

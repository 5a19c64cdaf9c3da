// A view of a document/view program: a child window that draws its document through a canvas and routes
// the commands it does not handle on to its document.
#pragma once

#include "CWnd.h"

class CDocument;
class ICanvas;

class CView : public CWnd
{
  public:
    CView() = default;
    ~CView() override;

    // Makes the view's window as a child of the parent widget (null: a top-level window), bound to the
    // document; OnCreate runs once the window exists. FALSE when it failed or the view has a window.
    BOOL Create(QWidget* pParent, CDocument* pDocument);
    CDocument* GetDocument() const { return m_pDocument; }

    // The view's own table first, then the document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The paint cycle: draws the whole client area on the canvas.
    virtual void OnDraw(ICanvas& canvas) = 0;
    // Activation by the frame: the active view gets the commands first.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {}

    // Window events, as the window delivers them.
    virtual int OnCreate() { return 0; }
    virtual void OnSize(UINT nType, int cx, int cy) {}
    virtual void OnMove(int x, int y) {}

  protected:
    CDocument* m_pDocument = nullptr;
};

// The graph editor of a transfer function: its opacity curve over the value axis with the control points,
// a colour bar of its table, the volume's histogram and the isovalue; points are moved, added, recoloured
// and deleted with the mouse, and every change reaches the 3D view's transfer-function model at once.
#pragma once

#include "CTransferFunction.h"
#include "CWnd.h"
#include "WinInput.h"

#include <functional>

class ITransferFunctionView;
class QImage;
class QPainter;

class CWndTransferFunction : public CWnd
{
  public:
    static constexpr UINT IDR_POINT_MENU = 410;
    static constexpr UINT ID_CHANGE_COLOR = 33135;
    static constexpr UINT ID_DELETE_POINT = 33134;
    static constexpr HCURSOR IDC_POINT = 525;

    CWndTransferFunction();
    ~CWndTransferFunction() override;

    // Makes the window (class "TransferFunctionWnd") as a child of the parent; FALSE when it exists already
    // or the parent has no window.
    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID);

    // Edits a copy of the function and sends it, with its opacity strength and smoothness, to the 3D view.
    void SetTransferFunction(const CTransferFunction& tf);
    const CTransferFunction& GetTransferFunction() const { return m_tf; }
    CTransferFunction& GetTransferFunction() { return m_tf; }
    // Reverses the colour order of the points; with Ctrl held, their colours and opacities.
    void Invert();
    // Index of the control point under the client point, -1 for none.
    int HitTest(CPoint pt) const;
    // Adds a control point on the curve at the point's column.
    void InsertPoint(CPoint pt);

    // The whole client area as the window paints it.
    QImage Render();

    // Finds the 3D view; empty or answering null while there is none.
    std::function<ITransferFunctionView*()> m_fnGet3DView;

    double m_dScaleX = 1;
    double m_dScaleY = 1;
    HCURSOR m_hPointCursor = IDC_POINT;
    CRect m_rcPlot;
    CTransferFunction m_tf;
    int m_nSelected = -1;
    bool m_bDrag = false;
    bool m_bShiftDrag = false;
    CPoint m_ptLast;

    // Paints the client area through an image of its size.
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // The point cursor over a control point (TRUE: handled), else the arrow.
    BOOL OnSetCursor(CPoint point);
    void OnChangeColor();
    void OnDeletePoint();

  private:
    ITransferFunctionView* Get3DView() const;
    // Rebuilds the table, repaints and hands the table to the transfer-function model.
    void PushFunction();
    CPoint PointPosition(const CTFPoint& p) const;
    void Draw(QPainter& painter, int cx, int cy);
    void DrawHistogram(QPainter& painter);
    void DrawGrid(QPainter& painter);
    void DrawPoints(QPainter& painter);
};

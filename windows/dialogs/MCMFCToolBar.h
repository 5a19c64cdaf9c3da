// The main window's toolbar: a button's tooltip and its description shown in the interface language.
#pragma once

#include "CRect.h"
#include "CString.h"
#include "CWnd.h"

#include <QPointer>
#include <functional>

class CFrameWnd;
class QObject;
class QToolBar;

// What a hit test hands the tooltip: the tip, its description, the button's rectangle and command.
struct TOOLINFO
{
    CString lpszText;
    CString description;
    CRect rect;
    UINT_PTR uId = 0;
    HWND hwnd = nullptr;
};

class MCMFCToolBar : public CWnd
{
  public:
    MCMFCToolBar();
    ~MCMFCToolBar() override;

    // Takes over one of the frame's toolbars (after its buttons are set) so that its tooltips come from
    // here.
    BOOL AttachToFrame(CFrameWnd* pFrame, int nBar = 0);
    // The command id of the button under the point (toolbar pixels), with pTI filled when given; -1 when
    // there is no button or no text for it.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;

    // The command's string, "description\ntip"; set by the frame that owns the strings.
    std::function<CString(UINT)> m_fnCommandString;

    // The feature-pack toolbar switches.
    static bool m_bShowTooltips;
    static bool m_bShowShortcutKeys;

  private:
    QToolBar* GetToolBar() const;
    CFrameWnd* m_pFrame = nullptr;
    int m_nBar = 0;
    QPointer<QObject> m_pTipFilter;
};

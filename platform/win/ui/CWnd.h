// A window of the Windows code over a QWidget: text, styles, geometry, timers, messages and data exchange.
#pragma once

#include "CCmdTarget.h"
#include "CRect.h"
#include "CString.h"
#include "WinInput.h"
#include "WinTypes.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CDataExchange;
class CFont;
class ICanvas;
class QTimer;

// The window handle is the widget itself.
typedef QWidget* HWND;
typedef _RECT RECT;

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

enum : UINT
{
    ODT_BUTTON = 4,
    ODT_STATIC = 5,
    ODS_SELECTED = 0x1,
    ODS_DISABLED = 0x4,
    ODS_FOCUS = 0x10
};

// What an owner-drawn control is given to paint itself: the canvas stands in for the device context.
struct DRAWITEMSTRUCT
{
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    ICanvas* pCanvas = nullptr;
    CRect rcItem;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// The header of every WM_NOTIFY message: the control that sends it, its id and the notification code.
struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// An up-down control's step: the position before it and the change asked for.
struct NMUPDOWN
{
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
typedef NMUPDOWN* LPNMUPDOWN;

// A list's click notification: the row and column hit (row -1 when none) and the point in the list.
struct NMITEMACTIVATE
{
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    CPoint ptAction;
};

// WM_NOTIFY codes.
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr UINT NM_RELEASEDCAPTURE = UINT(-16);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT UDN_DELTAPOS = UINT(-722);

// Trackbar requests of WM_HSCROLL, beside the scroll-bar ones.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// Notification codes carried in the high word of WM_COMMAND.
enum : UINT
{
    BN_CLICKED = 0,
    CBN_SELCHANGE = 1,
    CBN_CLOSEUP = 8,
    EN_CHANGE = 0x300,
    EN_KILLFOCUS = 0x200
};

class CWnd : public CCmdTarget
{
  public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Binding to a widget. A bound widget answers FromHandle with this object;
    // others get a temporary plain window that lives as long as the widget.
    HWND GetSafeHwnd() const { return m_widget.data(); }
    QWidget* GetWidget() const { return m_widget.data(); }
    BOOL Attach(QWidget* widget);
    QWidget* Detach();
    BOOL SubclassWindow(HWND widget);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    static CWnd* FromHandle(QWidget* widget);
    static CWnd* FromHandlePermanent(QWidget* widget);

    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    // Direct child windows in z-order (template order for dialogs).
    std::vector<CWnd*> GetChildWindows() const;

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCTSTR text);
    void GetDlgItemText(int id, CString& text) const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Window rectangles are in screen pixels, client ones from 0,0.
    void GetWindowRect(CRect* rect) const;
    void GetClientRect(CRect* rect) const;
    void ScreenToClient(CRect* rect) const;
    void ScreenToClient(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    void SetFocus();
    static CWnd* GetFocus();

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_pFont; }

    // Timers post WM_TIMER to OnTimer. Under manual timers (tests) they never
    // run by themselves; FireTimer delivers one tick of a set timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const;
    static void SetManualTimers(bool manual);
    static bool FireTimer(CWnd& wnd, UINT_PTR id);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual BOOL DestroyWindow();

    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // Lets the input message being handled take its default course.
    void Default() { m_bDefault = true; }

    // The message-map entry of a control's WM_NOTIFY: the handler sets the result (0 unless it says
    // otherwise). A later entry for the same id and code replaces the earlier one.
    void MapNotify(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> handler);

    // Called by the owner-draw controls' painting.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) {}
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: lParam is the NMHDR; runs the mapped handler. TRUE when one handled it.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_HSCROLL from a horizontal trackbar (pScrollBar) or scroll bar: the request and, for the
    // thumb requests, the position.
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) { Default(); }
    virtual void OnTimer(UINT_PTR id) {}
    virtual void DoDataExchange(CDataExchange* pDX) {}
    virtual void PreSubclassWindow() {}
    virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
    virtual void OnChar(UINT ch, UINT repeat, UINT flags) { Default(); }
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) { Default(); }
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags) { Default(); }
    virtual void OnKillFocus(CWnd* newWnd) { Default(); }
    virtual void OnSetFocus(CWnd* oldWnd) { Default(); }
    virtual void OnLButtonDown(UINT flags, CPoint point) { Default(); }
    virtual void OnLButtonUp(UINT flags, CPoint point) { Default(); }
    virtual void OnRButtonDown(UINT flags, CPoint point) { Default(); }
    virtual void OnRButtonUp(UINT flags, CPoint point) { Default(); }
    virtual void OnMButtonDown(UINT flags, CPoint point) { Default(); }
    virtual void OnMButtonUp(UINT flags, CPoint point) { Default(); }
    // A window that does not ask for double clicks sees a second press.
    virtual void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    virtual void OnMouseMove(UINT flags, CPoint point) { Default(); }
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point)
    {
        Default();
        return TRUE;
    }
    virtual void OnDestroy() {}

  private:
    friend class CWndBridge;
    void ReleaseWidget();

    QPointer<QWidget> m_widget;
    QPointer<QObject> m_bridge;
    bool m_bDefault = false;
    CFont* m_pFont = nullptr;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    std::set<UINT_PTR> m_manualTimers;
    std::map<std::pair<UINT, UINT>, std::function<void(NMHDR*, LRESULT*)>> m_notifyMap;
};

// Thrown by a failed data exchange; UpdateData catches it.
struct CUserException
{
};

class CDataExchange
{
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }
    // The control with that id; a missing one fails the exchange.
    QWidget* PrepareCtrl(int id);
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Numbers that do not read prompt through the message boxes and fail the exchange.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// An unsigned decimal number; anything else prompts "Enter a positive integer.".
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// After the DDX_Text of a number: a value outside [minimum, maximum] prompts "Please enter an integer
// between m and n." and fails the exchange, back in that control.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

// Widget text in the Windows sense: a window's caption, a control's text.
CString GetWidgetText(QWidget* widget);
void SetWidgetText(QWidget* widget, const CString& text);

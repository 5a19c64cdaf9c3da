// The input state the windows ask about: cursors, keys and buttons held, the cursor position and mouse
// capture.
#pragma once

#include "CRect.h"
#include "WinTypes.h"

#include <functional>
#include <optional>

class CWnd;

// A cursor is one of the standard shapes, by its resource id.
typedef int HCURSOR;

inline const char16_t* const IDC_ARROW = reinterpret_cast<const char16_t*>(32512);
inline const char16_t* const IDC_IBEAM = reinterpret_cast<const char16_t*>(32513);
inline const char16_t* const IDC_WAIT = reinterpret_cast<const char16_t*>(32514);
inline const char16_t* const IDC_CROSS = reinterpret_cast<const char16_t*>(32515);
inline const char16_t* const IDC_SIZEALL = reinterpret_cast<const char16_t*>(32646);
inline const char16_t* const IDC_SIZENWSE = reinterpret_cast<const char16_t*>(32642);
inline const char16_t* const IDC_SIZENESW = reinterpret_cast<const char16_t*>(32643);
inline const char16_t* const IDC_SIZEWE = reinterpret_cast<const char16_t*>(32644);
inline const char16_t* const IDC_SIZENS = reinterpret_cast<const char16_t*>(32645);
inline const char16_t* const IDC_NO = reinterpret_cast<const char16_t*>(32648);
inline const char16_t* const IDC_HAND = reinterpret_cast<const char16_t*>(32649);

constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;

constexpr UINT MK_LBUTTON = 0x1;
constexpr UINT MK_RBUTTON = 0x2;
constexpr UINT MK_SHIFT = 0x4;
constexpr UINT MK_CONTROL = 0x8;
constexpr UINT MK_MBUTTON = 0x10;

// The standard cursor of that id (IDC_ARROW for an unknown one).
HCURSOR LoadStandardCursor(LPCTSTR id);
// Shows the cursor over the window under the mouse (and the capturing window); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// High bit set while the key or button is held: VK_SHIFT, VK_CONTROL, VK_MENU and the mouse buttons.
// The test hook answers first; inside a key handler the modifiers are those of the key being handled,
// elsewhere those of the last input event, as a message handler sees them.
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int nVirtKey);
BOOL GetCursorPos(CPoint* pPoint);

// The window that gets the mouse input until it is released.
CWnd* SetCapture(CWnd* pWnd);
BOOL ReleaseCapture();
CWnd* GetCapture();

// While a key event is delivered, Shift, Ctrl and Alt are the ones that came with it (Qt modifier bits);
// the outer state comes back when the scope ends.
class KeyEventModifiersScope
{
  public:
    explicit KeyEventModifiersScope(unsigned nQtModifiers);
    ~KeyEventModifiersScope();
    KeyEventModifiersScope(const KeyEventModifiersScope&) = delete;
    KeyEventModifiersScope& operator=(const KeyEventModifiersScope&) = delete;

  private:
    std::optional<unsigned> m_outer;
};

// Tests answer the key state in place of the keyboard and mouse: a virtual key is held when the hook says so.
// Qt does not tell the two Ctrl keys apart, so either one answers for VK_LCONTROL and VK_RCONTROL.
void SetKeyStateHook(std::function<bool(int nVirtKey)> hook);
// Tests answer the cursor position (screen pixels) in place of the mouse; an empty hook puts the mouse back.
void SetCursorPosHook(std::function<CPoint()> hook);

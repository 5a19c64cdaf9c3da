// The Windows scalar types, constants and macros the Windows viewer's code is written in.
#pragma once

#include <cstdint>

// A plain int, not bool: any nonzero value counts as true, so test it directly instead of
// comparing with TRUE.
typedef int BOOL;
typedef unsigned int UINT;
// Its width follows the platform: 32 bits on Windows, 64 on 64-bit Linux and macOS. Don't count on
// four bytes or on wrapping at 2^32.
typedef unsigned long DWORD;
typedef unsigned short WORD;
typedef short SHORT;
typedef unsigned char BYTE;
// The pointer-sized types let a pointer travel through a message: the controls cast a widget or an
// NMHDR to LPARAM and the receiver casts it back.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LRESULT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
// Exactly 32 bits, laid out as 0x00BBGGRR with red in the lowest byte.
typedef uint32_t COLORREF;
// Text is in UTF-16 units. char16_t is a type of its own, so an L"" literal does not convert to
// LPCTSTR on any platform.
typedef char16_t TCHAR;
typedef char16_t WCHAR;
typedef const char16_t* LPCTSTR;
typedef const char16_t* LPCWSTR;
typedef char16_t* LPTSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Text literals of the Windows code are UTF-16 here, never wchar_t.
#define _T(x) u##x

// Each channel is cut to its low byte, so 256 becomes 0 instead of spilling into the next channel.
// RGB(255, 128, 0) gives 0x000080FF.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
// The mask after the shift drops the unused top byte. From 0x000080FF the three getters read 255,
// 128 and 0.
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// Takes a pointer-sized value so that a WPARAM or LPARAM can be passed whole; everything above bit
// 15 is dropped.
constexpr WORD LOWORD(uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
// Reads bits 16 to 31; on a 64-bit platform the bits above those are dropped too.
constexpr WORD HIWORD(uintptr_t v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Both words are widened before the shift; a WORD would otherwise be promoted to int, and a high
// word from 0x8000 up would run into its sign bit. MAKELONG(2, 1) is 0x00010002, which LOWORD and
// HIWORD take apart again.
constexpr DWORD MAKELONG(WORD lo, WORD hi)
{
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}

// (a * b) / c rounded to nearest, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Dialog results and the ids of the standard buttons.
constexpr int IDOK = 1;
// Serves both as a command id and as a dialog result: Escape and the close box send it as a
// command, and CDialog::OnCancel ends the dialog with it.
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;

// Message-box types: buttons in the low nibble, the icon in the next.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
// The button sets are numbers, not flags: 0x3 also contains the bit of MB_OKCANCEL. Mask the low
// nibble and compare.
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
// 0x30 holds the bits of both the error and the question icon, so the icon too must be compared
// under a mask of 0xF0.
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

// Messages the stand-ins deliver.
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
// wParam carries the control's id in the low word and the notification code in the high word;
// lParam is the control.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_VSCROLL = 0x0115;
// wParam is the control's id and lParam points to an NMHDR. The list and trackbar senders build it
// on their stack, so a handler must not keep the pointer.
constexpr UINT WM_NOTIFY = 0x004E;
// The low word of wParam is the scroll code and the high word the position, which leaves the
// position 16 bits.
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_USER = 0x0400;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// The sum of WS_BORDER and WS_DLGFRAME. A nonzero test would match a bare border, so compare both
// bits.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// Starts a new group of radio buttons when a dialog is built.
constexpr DWORD WS_GROUP = 0x00020000;
// Lets Tab reach the control; CDialog also looks for it when it picks the first control to focus.
constexpr DWORD WS_TABSTOP = 0x00010000;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Control styles (low word, meaning by class).
constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button kinds up to 0xF are numbers to compare under BS_TYPEMASK: BS_AUTOCHECKBOX, 0x3,
// contains the bits of both 0x1 and 0x2.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_FLAT = 0x8000;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// Five bits wide, one more than for buttons, because the etched kinds start at 0x10.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
// The same bit is BS_LEFT on a button and CBS_SORT on a combo box, so check the class before
// reading a low-word style.
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NOHIDESEL = 0x100;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
// Both low bits together, so it must be told from CBS_SIMPLE and CBS_DROPDOWN by comparing the two
// bits.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;
constexpr DWORD CBS_DISABLENOSCROLL = 0x800;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
constexpr DWORD PBS_SMOOTH = 0x1;
constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_BOTH = 0x8;
constexpr DWORD TBS_NOTICKS = 0x10;
constexpr DWORD UDS_WRAP = 0x1;
constexpr DWORD UDS_SETBUDDYINT = 0x2;
constexpr DWORD UDS_ALIGNRIGHT = 0x4;
constexpr DWORD UDS_ALIGNLEFT = 0x8;
constexpr DWORD UDS_AUTOBUDDY = 0x10;
constexpr DWORD UDS_ARROWKEYS = 0x20;
constexpr DWORD UDS_HORZ = 0x40;
constexpr DWORD UDS_NOTHOUSANDS = 0x80;
constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD TVS_HASBUTTONS = 0x1;
constexpr DWORD TVS_HASLINES = 0x2;
constexpr DWORD TVS_LINESATROOT = 0x4;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x10;
constexpr DWORD TVS_SHOWSELALWAYS = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_FIXEDSYS = 0x8;
constexpr DWORD DS_CENTER = 0x800;
constexpr DWORD DS_3DLOOK = 0x4;
// DS_SETFONT and DS_FIXEDSYS combined, 0x40 | 0x8.
constexpr DWORD DS_SHELLFONT = 0x48;

// Extended list-view styles.
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_CHECKBOXES = 0x4;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
// Scroll-bar requests of WM_VSCROLL.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Help command of the context-number form.
constexpr UINT HH_DISPLAY_TOPIC = 0x0;
constexpr UINT HH_HELP_CONTEXT = 0xF;

// Virtual keys.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;

// System colours the controls paint with, fixed to the values of the standard scheme.
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNHIGHLIGHT = 20;
COLORREF GetSysColor(int index);

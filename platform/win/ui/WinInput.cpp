#include "WinInput.h"

#include "CWnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace
{
HCURSOR g_cursor = 32512;
QPointer<QWidget> g_captured;
CWnd* g_pCapture = nullptr;
std::function<bool(int)> g_keyHook;
std::function<CPoint()> g_cursorHook;
std::optional<unsigned> g_keyEventModifiers;

Qt::CursorShape Shape(HCURSOR c)
{
    switch (c)
    {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool Held(int vk)
{
    // Qt does not tell the two Ctrl keys apart.
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
    if (g_keyHook) return g_keyHook(vk);
    if (!qApp) return false;
    const Qt::KeyboardModifiers mods = g_keyEventModifiers
                                           ? Qt::KeyboardModifiers::fromInt(static_cast<int>(*g_keyEventModifiers))
                                           : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (vk)
    {
    case VK_SHIFT:
        return mods & Qt::ShiftModifier;
    case VK_CONTROL:
        return mods & Qt::ControlModifier;
    case VK_MENU:
        return mods & Qt::AltModifier;
    case VK_LBUTTON:
        return buttons & Qt::LeftButton;
    case VK_RBUTTON:
        return buttons & Qt::RightButton;
    case VK_MBUTTON:
        return buttons & Qt::MiddleButton;
    default:
        return false;
    }
}
} // namespace

HCURSOR LoadStandardCursor(LPCTSTR id)
{
    const auto n = static_cast<int>(reinterpret_cast<uintptr_t>(id));
    return Shape(n) == Qt::ArrowCursor ? 32512 : n;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    QWidget* w = g_captured ? g_captured.data() : (qApp ? QApplication::widgetAt(QCursor::pos()) : nullptr);
    if (w) w->setCursor(Shape(cursor));
    return previous;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

short GetKeyState(int nVirtKey)
{
    return Held(nVirtKey) ? static_cast<short>(0x8000) : 0;
}

KeyEventModifiersScope::KeyEventModifiersScope(unsigned nQtModifiers) : m_outer(g_keyEventModifiers)
{
    g_keyEventModifiers = nQtModifiers;
}

KeyEventModifiersScope::~KeyEventModifiersScope()
{
    g_keyEventModifiers = m_outer;
}

short GetAsyncKeyState(int nVirtKey)
{
    return GetKeyState(nVirtKey);
}

BOOL GetCursorPos(CPoint* pPoint)
{
    if (!pPoint) return FALSE;
    if (g_cursorHook)
    {
        *pPoint = g_cursorHook();
        return TRUE;
    }
    const QPoint p = QCursor::pos();
    *pPoint = CPoint(p.x(), p.y());
    return TRUE;
}

CWnd* SetCapture(CWnd* pWnd)
{
    CWnd* previous = g_pCapture;
    g_pCapture = pWnd;
    g_captured = pWnd ? pWnd->GetWidget() : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    g_pCapture = nullptr;
    g_captured = nullptr;
    return TRUE;
}

CWnd* GetCapture()
{
    return g_captured ? g_pCapture : nullptr;
}

void SetKeyStateHook(std::function<bool(int)> hook)
{
    g_keyHook = std::move(hook);
}

void SetCursorPosHook(std::function<CPoint()> hook)
{
    g_cursorHook = std::move(hook);
}

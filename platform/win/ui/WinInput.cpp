/*
 * Answers Win32-style questions about cursor, keys, mouse position and capture from Qt, with a few
 * file-wide variables as the shared state. Key queries all end in Held, which asks the test hook
 * first, then the modifiers of the key event being delivered, then Qt's own state. SetCursor
 * records the id and turns it into a Qt cursor for the capturing widget or the one under the
 * mouse. Capture is only recorded here: SetCapture and ReleaseCapture set the pair of variables
 * that SetCursor and GetCapture read.
 */
#include "WinInput.h"

#include "CWnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <functional>

namespace
{
HCURSOR g_cursor = 32512;
// QPointer clears itself when Qt deletes the widget, while g_pCapture beside it does not; so this
// one decides whether a capture still holds.
QPointer<QWidget> g_captured;
CWnd* g_pCapture = nullptr;
std::function<bool(int)> g_keyHook;
std::function<CPoint()> g_cursorHook;
// Empty outside key handling, which differs from a value of 0: that means a key event that came
// with no modifiers.
std::optional<unsigned> g_keyEventModifiers;

// Maps the ids of the IDC_ constants. The arrow doubles as the answer for an unknown id, and
// LoadStandardCursor relies on that.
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
    // The hook comes before the application check, so it also answers where no QApplication
    // exists. It is asked for VK_CONTROL even when the caller named the left or right key.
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

namespace
{
// The program's own cursor resources (498 to 530), drawn once: magnifiers, target, hands, text beam,
// erasers, the STOP plate and the level/window sun.
QCursor ProgramCursor(HCURSOR c)
{
    // Cursors are drawn on first use and kept by id, so repeated SetCursor calls do not paint
    // again.
    static QMap<int, QCursor> made;
    if (const auto it = made.constFind(c); it != made.constEnd()) return *it;
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen black(Qt::black, 2), white(Qt::white, 4);
    QPoint hot(16, 16);
    // Draws the same strokes twice, 4 wide in white and then 2 wide in black, which leaves a white
    // rim of about one pixel so the shape shows on dark and light pictures.
    const auto outlined = [&](const std::function<void()>& draw) {
        p.setPen(white);
        draw();
        p.setPen(black);
        draw();
    };
    switch (c)
    {
    case 498: case 499: case 500: case 501:
        // The hot spot is the centre of the lens, not of the 32 by 32 picture.
        hot = QPoint(12, 12);
        outlined([&] {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(12, 12), 9, 9);
            p.drawLine(19, 19, 29, 29);
            // 499 gets both strokes and shows a plus, 500 only the horizontal one and shows a
            // minus, 498 a diagonal, and 501 stays an empty lens.
            if (c == 499 || c == 500) p.drawLine(7, 12, 17, 12);
            if (c == 499) p.drawLine(12, 7, 12, 17);
            if (c == 498) p.drawLine(6, 18, 18, 6);
        });
        break;
    case 518:
        outlined([&] {
            p.drawEllipse(QPoint(16, 16), 8, 8);
            p.drawLine(16, 2, 16, 30);
            p.drawLine(2, 16, 30, 16);
        });
        break;
    // These three use Qt's own shapes and return at once, leaving the pixmap unused.
    case 519: made.insert(c, QCursor(Qt::OpenHandCursor)); return made.value(c);
    case 525: made.insert(c, QCursor(Qt::PointingHandCursor)); return made.value(c);
    case 526: made.insert(c, QCursor(Qt::IBeamCursor)); return made.value(c);
    case 527: case 528:
        hot = QPoint(6, 26);
        p.setPen(black);
        p.setBrush(c == 527 ? QColor(250, 200, 210) : QColor(120, 40, 60));
        p.drawPolygon(QPolygon({QPoint(4, 24), QPoint(18, 6), QPoint(28, 14), QPoint(14, 30)}));
        break;
    case 529:
    {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(200, 0, 0));
        QPolygon octagon;
        static constexpr int kCorners[8][2] = {{10, 1}, {22, 1}, {31, 10}, {31, 22}, {22, 31}, {10, 31}, {1, 22}, {1, 10}};
        for (const auto& xy : kCorners)
            octagon << QPoint(xy[0], xy[1]);
        p.drawPolygon(octagon);
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("STOP"));
        break;
    }
    case 530:
        outlined([&] {
            for (int k = 0; k < 8; ++k)
            {
                // Eight rays 45 degrees apart, from radius 10 to 14 around the centre. For k = 1
                // the ray runs from about (23.1, 23.1) to (25.9, 25.9).
                const double a = k * 3.14159265 / 4;
                p.drawLine(QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)),
                           QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a)));
            }
        });
        p.setPen(black);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(16, 16), 7, 7);
        p.setBrush(Qt::black);
        // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock:
        // from 90 over 180 degrees fills the left half.
        p.drawPie(QRect(9, 9, 14, 14), 90 * 16, 180 * 16);
        break;
    default: return QCursor(Qt::ArrowCursor);
    }
    // Painting must end before the pixmap is handed to the cursor.
    p.end();
    made.insert(c, QCursor(pm, hot.x(), hot.y()));
    return made.value(c);
}

QCursor CursorOf(HCURSOR c)
{
    return c >= 498 && c <= 530 ? ProgramCursor(c) : QCursor(Shape(c));
}
} // namespace

HCURSOR LoadStandardCursor(LPCTSTR id)
{
    // The id travels in the pointer's value, as with the IDC_ constants; the pointer is never read
    // through.
    const auto n = static_cast<int>(reinterpret_cast<uintptr_t>(id));
    // An id that Shape does not know becomes the arrow's: 32516 gives 32512.
    return Shape(n) == Qt::ArrowCursor ? 32512 : n;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    // With neither a capturing widget nor one of the program's under the mouse, only the stored id
    // changes.
    QWidget* w = g_captured ? g_captured.data() : (qApp ? QApplication::widgetAt(QCursor::pos()) : nullptr);
    if (w) w->setCursor(CursorOf(cursor));
    return previous;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

short GetKeyState(int nVirtKey)
{
    // 0x8000 as a short is negative, so callers may test the high bit or the sign. The low toggle
    // bit is never set.
    return Held(nVirtKey) ? static_cast<short>(0x8000) : 0;
}

KeyEventModifiersScope::KeyEventModifiersScope(unsigned nQtModifiers) : m_outer(g_keyEventModifiers)
{
    // The outer value was saved in the initializer list before this line replaces it, so nested
    // scopes unwind correctly in reverse order.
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
    // Null once the captured widget is gone, even if nobody called ReleaseCapture.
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

/*
 * Ties window objects to Qt widgets: an event filter turns a widget's input and posted messages
 * into handler calls, and the window functions act on the widget in return. Attach makes a
 * permanent binding from the widget pointer, a property on the widget and a CWndBridge;
 * ReleaseWidget undoes it. FromHandle makes a temporary wrapper for an unbound widget, kept until
 * an Attach or the widget's end. The bridge clears m_bDefault before a handler and reads it
 * afterwards: still false means the event was consumed. Handlers may destroy their own window, so
 * the bridge checks m_wnd before it goes on.
 */
#include "CWnd.h"

#include "CFont.h"
#include "CMessagePump.h"
#include "CWinApp.h"
#include "QtConvert.h"
#include "QtFonts.h"
#include "WinServices.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>
#include <optional>

namespace
{
// The property holds the address of the permanent window object. Temporary wrappers never set it,
// which is how FromHandlePermanent tells the two apart.
const char* const kBound = "qm_cwnd";
// While this is set, SetTimer only notes the id and WM_TIMER comes from FireTimer alone.
bool g_manualTimers = false;

// Owns the temporary wrappers, one for each widget. Erasing an entry deletes the wrapper, so
// pointers from FromHandle should not be stored for long.
std::map<QWidget*, std::unique_ptr<CWnd>>& Temporaries()
{
    static std::map<QWidget*, std::unique_ptr<CWnd>> map;
    return map;
}

// A message posted to a window, delivered in a later pump.
class PostedMessageEvent : public QEvent
{
  public:
    static QEvent::Type EventType()
    {
        // Registered once on first use; later calls must give the same number, or the bridge would
        // not recognise the event.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(EventType()), message(m), wParam(w), lParam(l) {}
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Returns 0 for a key without a mapping. Letters and digits map to their character codes: Key_C is
// 'A' + 2, which is 'C'.
UINT VirtualKey(int key)
{
    switch (key)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    default:
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
        return 0;
    }
}

// Builds the mouse message's key flags: the left button with Ctrl held gives 0x1 | 0x8 = 0x9.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= 0x1;
    if (buttons & Qt::RightButton) f |= 0x2;
    if (mods & Qt::ShiftModifier) f |= 0x4;
    if (mods & Qt::ControlModifier) f |= 0x8;
    if (buttons & Qt::MiddleButton) f |= 0x10;
    return f;
}

void ApplyExStyle(QWidget* w, DWORD ex)
{
    // The style is applied in both directions, so clearing the bit puts the layout and the edit's
    // alignment back to the left.
    const bool rtl = (ex & WS_EX_RTLREADING) != 0;
    w->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setAlignment(rtl ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}
} // namespace

// Routes the widget's input and posted messages into the window object's handlers.
class CWndBridge : public QObject
{
  public:
    // The bridge is a child of the widget, so it goes with the widget at the latest.
    CWndBridge(CWnd* wnd, QWidget* widget) : QObject(widget), m_wnd(wnd)
    {
        // Scroll areas take their mouse input on the viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        {
            m_viewport = area->viewport();
            m_viewport->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While a replacement character is being forwarded, the filter lets it pass to the Qt
        // control and does not handle it a second time.
        if (!m_wnd || m_forwarding || !m_wnd->GetWidget()) return false;
        const bool onViewport = m_viewport && watched == m_viewport.data();
        if (watched != m_wnd->GetWidget() && !onViewport) return false;
        // The widget itself reports focus and keys; from the viewport only the mouse is wanted.
        if (onViewport && !IsMouse(event->type())) return false;
        // The depth counts nested deliveries, for instance when a handler runs a dialog's loop.
        // ReleaseWidget leaves the bridge alive while it is above 0, and the outermost call then
        // schedules the deletion.
        ++m_depth;
        const bool eaten = Handle(watched, event, onViewport);
        --m_depth;
        if (!m_wnd && m_depth == 0) deleteLater();
        return eaten;
    }

    static bool IsMouse(QEvent::Type t)
    {
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
               t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove || t == QEvent::Wheel;
    }

    CWnd* m_wnd;
    int m_depth = 0;

  private:
    QPointer<QWidget> m_viewport;

    // Shifts viewport positions into the widget's coordinates: with the viewport at (2, 2), a
    // click at (10, 5) is reported as (12, 7).
    CPoint Local(const QPointF& p, bool onViewport) const
    {
        const QPoint offset = onViewport && m_viewport ? m_viewport->pos() : QPoint();
        return CPoint(static_cast<int>(p.x()) + offset.x(), static_cast<int>(p.y()) + offset.y());
    }

    bool Handle(QObject* watched, QEvent* event, bool onViewport)
    {
        // This reference may dangle once a handler has destroyed the window object, so m_wnd is
        // tested before w is touched again.
        CWnd& w = *m_wnd;
        switch (event->type())
        {
        case QEvent::KeyPress:
        {
            auto* ke = static_cast<QKeyEvent*>(event);
            const KeyEventModifiersScope modifiers(static_cast<unsigned>(ke->modifiers().toInt()));
            const UINT vk = VirtualKey(ke->key());
            MSG down{w.GetWidget(), WM_KEYDOWN, vk, 0};
            if (w.PreTranslateMessage(&down)) return true;
            const QString text = ke->text();
            const char16_t ch = text.isEmpty() ? 0 : static_cast<char16_t>(text.at(0).unicode());
            // Return, Escape and keys without text are not characters and go through OnKeyDown
            // alone. Backspace counts as one but takes the key path first, followed by OnChar if
            // OnKeyDown left the default on.
            const bool isChar = ch >= 0x20 || ch == 0x08;
            if (!isChar || ke->key() == Qt::Key_Backspace)
            {
                w.m_bDefault = false;
                // Read before the handler runs, since the window may be gone afterwards.
                const bool wantReturn = vk == VK_RETURN && (w.GetStyle() & ES_WANTRETURN);
                w.OnKeyDown(vk, 1, 0);
                if (!m_wnd) return true;
                if (ke->key() == Qt::Key_Backspace && w.m_bDefault)
                {
                    w.m_bDefault = false;
                    w.OnChar(VK_BACK, 1, 0);
                    if (!m_wnd) return true;
                }
                // A box that wants Return keeps it from the dialog.
                return wantReturn || !w.m_bDefault;
            }
            // PreTranslateMessage may rewrite wParam to map the character, for example '.' to ','.
            // OnChar then gets the mapped one.
            MSG charMsg{w.GetWidget(), WM_CHAR, ch, 0};
            if (w.PreTranslateMessage(&charMsg)) return true;
            w.m_bDefault = false;
            // The widget can go while the window object lives on, so it is watched separately from
            // m_wnd.
            QPointer<QWidget> alive(w.GetWidget());
            w.OnChar(static_cast<UINT>(charMsg.wParam), 1, 0);
            if (!m_wnd || !alive || !w.m_bDefault) return true;
            // An unmapped character is left to Qt, which delivers the original event to the
            // control.
            if (charMsg.wParam == ch) return false;
            // The character was mapped: deliver the mapped one instead.
            const QString mapped(QChar(static_cast<char16_t>(charMsg.wParam)));
            // The key code is 0 because only the text matters for inserting the character.
            QKeyEvent replacement(QEvent::KeyPress, 0, ke->modifiers(), mapped);
            m_forwarding = true;
            QCoreApplication::sendEvent(alive.data(), &replacement);
            m_forwarding = false;
            return true;
        }
        case QEvent::KeyRelease:
        {
            auto* ke = static_cast<QKeyEvent*>(event);
            // A held key makes Qt report a release with each repeat; only the real one at the end
            // reaches OnKeyUp.
            if (ke->isAutoRepeat()) return false;
            const KeyEventModifiersScope modifiers(static_cast<unsigned>(ke->modifiers().toInt()));
            w.m_bDefault = false;
            w.OnKeyUp(VirtualKey(ke->key()), 1, 0);
            return m_wnd ? !w.m_bDefault : true;
        }
        case QEvent::FocusOut:
            w.m_bDefault = false;
            w.OnKillFocus(nullptr);
            // The loss of focus cannot be refused, so the widget sees it whatever the handler did.
            return false;
        case QEvent::FocusIn:
            w.m_bDefault = false;
            w.OnSetFocus(nullptr);
            return m_wnd ? !w.m_bDefault : true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        {
            auto* me = static_cast<QMouseEvent*>(event);
            const CPoint pt = Local(me->position(), onViewport);
            w.m_bDefault = false;
            const UINT flags = MouseFlags(me->buttons(), me->modifiers());
            // Only the left button has a double-click handler; a double click with the right or
            // middle button arrives as another button down.
            if (me->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick)
                w.OnLButtonDblClk(flags, pt);
            else if (me->button() == Qt::LeftButton)
                w.OnLButtonDown(flags, pt);
            else if (me->button() == Qt::RightButton)
                w.OnRButtonDown(flags, pt);
            else if (me->button() == Qt::MiddleButton)
                w.OnMButtonDown(flags, pt);
            else
                return false;
            // If the handler destroyed the window, the event is reported as consumed so that Qt
            // does not pass it on to the widget.
            return m_wnd ? !w.m_bDefault : true;
        }
        case QEvent::MouseButtonRelease:
        {
            auto* me = static_cast<QMouseEvent*>(event);
            const UINT flags = MouseFlags(me->buttons(), me->modifiers());
            const CPoint pt = Local(me->position(), onViewport);
            w.m_bDefault = false;
            if (me->button() == Qt::LeftButton)
                w.OnLButtonUp(flags, pt);
            else if (me->button() == Qt::RightButton)
                w.OnRButtonUp(flags, pt);
            else if (me->button() == Qt::MiddleButton)
                w.OnMButtonUp(flags, pt);
            else
                return false;
            return m_wnd ? !w.m_bDefault : true;
        }
        case QEvent::MouseMove:
        {
            auto* me = static_cast<QMouseEvent*>(event);
            w.m_bDefault = false;
            w.OnMouseMove(MouseFlags(me->buttons(), me->modifiers()), Local(me->position(), onViewport));
            return m_wnd ? !w.m_bDefault : true;
        }
        case QEvent::Wheel:
        {
            auto* we = static_cast<QWheelEvent*>(event);
            w.m_bDefault = false;
            // Qt's angle delta is 120 for one notch of an ordinary wheel, the same unit as the
            // system's wheel messages, so it passes unscaled.
            w.OnMouseWheel(MouseFlags(we->buttons(), we->modifiers()),
                           static_cast<short>(we->angleDelta().y()), Local(we->position(), onViewport));
            return m_wnd ? !w.m_bDefault : true;
        }
        default:
            if (event->type() == PostedMessageEvent::EventType())
            {
                auto* pe = static_cast<PostedMessageEvent*>(event);
                // The sender of a posted message is not waiting, so the result is dropped.
                w.WindowProc(pe->message, pe->wParam, pe->lParam);
                return true;
            }
            return false;
        }
    }

    bool m_forwarding = false;
};

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    ReleaseWidget();
}

// Undoes the binding but leaves the widget alive; DestroyWindow deletes it separately. The object
// can be attached to another widget afterwards.
void CWnd::ReleaseWidget()
{
    m_timers.clear();
    m_manualTimers.clear();
    if (auto* bridge = static_cast<CWndBridge*>(m_bridge.data()))
    {
        // Cutting the back pointer first makes the bridge inert, even when it has to outlive this
        // call.
        bridge->m_wnd = nullptr;
        if (QWidget* w = m_widget.data()) w->removeEventFilter(bridge);
        // A bridge in the middle of delivering an event goes when it is done.
        if (bridge->m_depth == 0) delete bridge;
    }
    if (QWidget* w = m_widget.data())
    {
        // The mark is removed only if it names this object, so a temporary wrapper that goes away
        // does not unbind a permanent one.
        if (w->property(kBound).value<quintptr>() == reinterpret_cast<quintptr>(this))
            w->setProperty(kBound, QVariant());
    }
    m_bridge = nullptr;
    m_widget.clear();
}

// Fails for a null widget or when this object already has one. Erasing the temporary wrapper also
// removes its bridge; otherwise both objects would get each event. Pointers to that wrapper are
// dead from here on.
BOOL CWnd::Attach(QWidget* widget)
{
    if (!widget || m_widget) return FALSE;
    // A temporary wrapper gives way to the permanent object.
    Temporaries().erase(widget);
    m_widget = widget;
    // From now on FromHandle finds this object through the property and makes no wrapper.
    widget->setProperty(kBound, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    auto* bridge = new CWndBridge(this, widget);
    widget->installEventFilter(bridge);
    m_bridge = bridge;
    return TRUE;
}

// Hands the widget back alive and unbound; null when there was none.
QWidget* CWnd::Detach()
{
    QWidget* w = m_widget.data();
    ReleaseWidget();
    return w;
}

BOOL CWnd::SubclassWindow(HWND widget)
{
    if (!Attach(widget)) return FALSE;
    // The hook runs after the binding, so an override can already use the widget.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // The item found is often a temporary wrapper that Attach deletes, so it must not be used
    // after SubclassWindow.
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item->GetWidget()) : FALSE;
}

CWnd* CWnd::FromHandlePermanent(QWidget* widget)
{
    if (!widget) return nullptr;
    // Without the property the value reads as 0, which gives null.
    return reinterpret_cast<CWnd*>(widget->property(kBound).value<quintptr>());
}

CWnd* CWnd::FromHandle(QWidget* widget)
{
    if (!widget) return nullptr;
    if (CWnd* bound = FromHandlePermanent(widget)) return bound;
    auto& temps = Temporaries();
    auto it = temps.find(widget);
    if (it != temps.end()) return it->second.get();
    auto wnd = std::make_unique<CWnd>();
    // The members are set directly instead of through Attach, so the widget does not get the
    // property and a permanent object can still take it over.
    wnd->m_widget = widget;
    auto* bridge = new CWndBridge(wnd.get(), widget);
    widget->installEventFilter(bridge);
    wnd->m_bridge = bridge;
    CWnd* raw = wnd.get();
    temps.emplace(widget, std::move(wnd));
    // The widget is half destroyed when this signal comes, so the pointer serves only as a map
    // key. The entry may be absent, because Attach may have removed the wrapper meanwhile.
    QObject::connect(widget, &QObject::destroyed,
                     [widget]()
                     {
                         auto& map = Temporaries();
                         auto found = map.find(widget);
                         if (found != map.end())
                         {
                             if (auto* bridge = static_cast<CWndBridge*>(found->second->m_bridge.data()))
                                 bridge->m_wnd = nullptr;
                             found->second->m_bridge = nullptr; // a child of the widget, deleted with it
                             found->second->m_widget.clear();
                             map.erase(found);
                         }
                     });
    return raw;
}

int CWnd::GetDlgCtrlID() const
{
    return m_widget ? m_widget->property("qm_id").toInt() : 0;
}

// Returns only direct children that carry a control id, which leaves out helper widgets without
// one. Each child without a permanent object gets a temporary wrapper on the way.
std::vector<CWnd*> CWnd::GetChildWindows() const
{
    std::vector<CWnd*> out;
    if (!m_widget) return out;
    for (QObject* o : m_widget->children())
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->property("qm_id").isValid()) out.push_back(FromHandle(w));
    }
    return out;
}

// With duplicate ids the first child in Qt's child order wins.
CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* child : GetChildWindows())
        if (child->GetDlgCtrlID() == id) return child;
    return nullptr;
}

CWnd* CWnd::GetParent() const
{
    return m_widget ? FromHandle(m_widget->parentWidget()) : nullptr;
}

// The test for a top-level window comes first, so its title is returned whatever its class.
// Widgets of no listed class keep their text in a property that SetWidgetText writes.
CString GetWidgetText(QWidget* w)
{
    if (!w) return CString();
    if (w->isWindow()) return FromQString(w->windowTitle());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQString(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return FromQString(g->title());
    if (auto* l = qobject_cast<QLabel*>(w)) return FromQString(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    {
        // Multi-line boxes hand their lines back with CR LF, as the system's do.
        QString t = p->toPlainText();
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return FromQString(t);
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) return FromQString(c->currentText());
    return FromQString(w->property("qm_text").toString());
}

void SetWidgetText(QWidget* w, const CString& text)
{
    if (!w) return;
    const QString t = ToQString(text);
    if (w->isWindow())
        w->setWindowTitle(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    {
        QString lines = t;
        // The reverse of the conversion in GetWidgetText, so reading a text and setting it again
        // does not double the line ends.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        p->setPlainText(lines);
    }
    else if (auto* c = qobject_cast<QComboBox*>(w))
    {
        // A drop-down list has no text of its own to set.
        if (c->isEditable()) c->setEditText(t);
    }
    else
        w->setProperty("qm_text", t);
    w->update();
}

void CWnd::SetWindowText(LPCTSTR text)
{
    SetWidgetText(m_widget, CString(text));
}

void CWnd::GetWindowText(CString& text) const
{
    text = GetWidgetText(m_widget);
}

CString CWnd::GetWindowText() const
{
    return GetWidgetText(m_widget);
}

// Counts what GetWindowText returns, so a line break in a multi-line box counts as two: "a", a
// break and "b" give 4.
int CWnd::GetWindowTextLength() const
{
    return GetWindowText().GetLength();
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

void CWnd::GetDlgItemText(int id, CString& text) const
{
    CWnd* item = GetDlgItem(id);
    text = item ? item->GetWindowText() : CString();
}

DWORD CWnd::GetStyle() const
{
    if (!m_widget) return 0;
    DWORD s = m_widget->property("qm_style").toUInt();
    // The visible and disabled bits come from the widget's live state, not from the stored style.
    // A child that was shown inside a parent still hidden is not isHidden, so it has WS_VISIBLE
    // here while IsWindowVisible says no.
    s = m_widget->isVisible() || !m_widget->isHidden() ? (s | WS_VISIBLE) : (s & ~WS_VISIBLE);
    s = m_widget->isEnabled() ? (s & ~WS_DISABLED) : (s | WS_DISABLED);
    return s;
}

DWORD CWnd::GetExStyle() const
{
    return m_widget ? m_widget->property("qm_exstyle").toUInt() : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    if (!m_widget) return FALSE;
    const DWORD before = m_widget->property("qm_style").toUInt();
    // Removal comes before addition, so a bit in both masks ends up set: 0x5 without 0x4 and with
    // 0x2 becomes 0x3.
    const DWORD after = (before & ~remove) | add;
    m_widget->setProperty("qm_style", static_cast<uint>(after));
    // The widget's state is touched only if the caller named the bit, so an unrelated change does
    // not show or enable it by accident.
    if ((remove | add) & WS_DISABLED) m_widget->setEnabled(!(after & WS_DISABLED));
    if ((remove | add) & WS_VISIBLE) m_widget->setVisible(after & WS_VISIBLE);
    m_widget->update();
    return before != after;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    if (!m_widget) return FALSE;
    const DWORD before = m_widget->property("qm_exstyle").toUInt();
    const DWORD after = (before & ~remove) | add;
    m_widget->setProperty("qm_exstyle", static_cast<uint>(after));
    ApplyExStyle(m_widget, after);
    return before != after;
}

void CWnd::GetWindowRect(CRect* rect) const
{
    if (!rect) return;
    if (!m_widget)
    {
        rect->SetRectEmpty();
        return;
    }
    const QRect g = m_widget->geometry();
    // geometry() of a top-level window is already in screen coordinates, while a child's is
    // relative to its parent and must be mapped. Right and bottom are exclusive: left 10 and width
    // 100 give right 110, where QRect::right() would say 109.
    const QPoint topLeft = m_widget->isWindow() ? g.topLeft() : m_widget->mapToGlobal(QPoint(0, 0));
    *rect = CRect(topLeft.x(), topLeft.y(), topLeft.x() + g.width(), topLeft.y() + g.height());
}

void CWnd::GetClientRect(CRect* rect) const
{
    if (rect) *rect = m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (!point || !m_widget) return;
    // The same origin as in GetWindowRect, so that rectangle converted to client coordinates
    // starts at (0, 0).
    const QPoint origin =
        m_widget->isWindow() ? m_widget->geometry().topLeft() : m_widget->mapToGlobal(QPoint(0, 0));
    point->x -= origin.x();
    point->y -= origin.y();
}

void CWnd::ScreenToClient(CRect* rect) const
{
    if (!rect) return;
    // Both corners move by the same offset, so the size is kept.
    CPoint a(rect->left, rect->top), b(rect->right, rect->bottom);
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = CRect(a.x, a.y, b.x, b.y);
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (!point || !m_widget) return;
    const QPoint origin =
        m_widget->isWindow() ? m_widget->geometry().topLeft() : m_widget->mapToGlobal(QPoint(0, 0));
    point->x += origin.x();
    point->y += origin.y();
}

void CWnd::ClientToScreen(CRect* rect) const
{
    if (!rect) return;
    CPoint a(rect->left, rect->top), b(rect->right, rect->bottom);
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = CRect(a.x, a.y, b.x, b.y);
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    if (!m_widget) return;
    // Negative sizes are raised to 0. The position is relative to the parent for a child and to
    // the screen for a top-level window.
    m_widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    if (repaint) m_widget->update();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::ShowWindow(int command)
{
    if (!m_widget) return FALSE;
    // The result is the earlier visibility, not success. Commands other than SW_HIDE just show the
    // widget.
    const BOOL was = m_widget->isVisible();
    m_widget->setVisible(command != SW_HIDE);
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_widget) return FALSE;
    // As on the system, the result tells whether the window was disabled before the call.
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

void CWnd::Invalidate(BOOL)
{
    if (m_widget) m_widget->update();
}

void CWnd::UpdateWindow()
{
    // Paints at once, while Invalidate only queues a paint for the event loop.
    if (m_widget) m_widget->repaint();
}

void CWnd::SetFocus()
{
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(QApplication::focusWidget());
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    m_pFont = font;
    // Null or a font not yet created leaves the widget's look unchanged, though m_pFont is still
    // set.
    if (m_widget && font && font->IsCreated()) m_widget->setFont(QtFonts::ToQFont(font->Spec()));
    if (m_widget && redraw) m_widget->update();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*)
{
    if (!m_widget) return 0;
    if (g_manualTimers)
    {
        m_manualTimers.insert(id);
        return id;
    }
    // An id already in use keeps its timer and connection and is only restarted with the new
    // interval, so one timeout never sends two messages.
    auto& timer = m_timers[id];
    if (!timer)
    {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, m_widget.data(),
                         [this, id]()
                         {
                             if (HasTimer(id)) SendMessage(WM_TIMER, id, 0);
                         });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    // Both stores are cleared, since manual mode may have been switched after the timer was set.
    const bool had = m_timers.erase(id) + m_manualTimers.erase(id) > 0;
    return had ? TRUE : FALSE;
}

bool CWnd::HasTimer(UINT_PTR id) const
{
    return m_timers.count(id) || m_manualTimers.count(id);
}

void CWnd::SetManualTimers(bool manual)
{
    g_manualTimers = manual;
}

bool CWnd::FireTimer(CWnd& wnd, UINT_PTR id)
{
    // A timer that was never set or was killed does not fire, so a test sees what a running
    // program would.
    if (!wnd.HasTimer(id)) return false;
    wnd.SendMessage(WM_TIMER, id, 0);
    return true;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_widget) return FALSE;
    // Qt owns the event and drops it if the widget goes first. The message comes back through the
    // bridge to WindowProc, so whatever wParam and lParam point to must live until then.
    QCoreApplication::postEvent(m_widget.data(), new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

// The meeting point of sent, posted and timer messages; a message not listed here returns 0.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY:
    {
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_HSCROLL:
        // The low word is the scroll code and the high word the position: 0x00320005 is code 5 at
        // position 50. lParam carries the scroll bar's widget pointer.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<QWidget*>(lParam)));
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<CFont*>(wParam), static_cast<BOOL>(lParam));
        return 0;
    default:
        return 0;
    }
}

void CWnd::MapNotify(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> handler)
{
    // A second handler for the same id and code replaces the first.
    m_notifyMap[{id, code}] = std::move(handler);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    const auto it = m_notifyMap.find({UINT(header->idFrom), header->code});
    // Without a handler the result is left alone, so WindowProc answers with its initial 0.
    if (it == m_notifyMap.end()) return FALSE;
    it->second(header, pResult);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // Only the id in the low word is passed on; the high word is dropped and the command is routed
    // as CN_COMMAND.
    return OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr);
}

// TRUE reads the controls into the variables, FALSE fills the controls. A failed check throws
// CUserException, which ends the exchange here; variables read before it keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try
    {
        DoDataExchange(&dx);
    }
    catch (const CUserException&)
    {
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    QWidget* w = m_widget.data();
    if (!w) return FALSE;
    // The window loses the focus before it goes, as on the system.
    if (w->hasFocus())
    {
        m_bDefault = false;
        OnKillFocus(nullptr);
    }
    // Runs while the widget is still bound, so an override can reach the controls.
    OnDestroy();
    // Fetched again because OnDestroy may have got rid of the widget itself.
    w = m_widget.data();
    // Must be read before ReleaseWidget, which clears the bridge. Releasing before the deletion
    // also keeps the widget's last events away from this object.
    const bool inEvent = m_bridge && static_cast<CWndBridge*>(m_bridge.data())->m_depth > 0;
    ReleaseWidget();
    if (!w) return TRUE;
    // A window destroyed from inside its own input handling goes once that is done.
    if (inEvent)
    {
        // Hidden right away because the deletion waits for the event loop.
        w->hide();
        w->deleteLater();
    }
    else
        delete w;
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return CWinServices::MessageBoxes().Show(this, CString(text), caption ? CString(caption) : g_strAppTitle,
                                             type);
}

// Remembers the id so that a later Fail can return to this control. It never returns null, since
// Fail throws when the control does not exist.
QWidget* CDataExchange::PrepareCtrl(int id)
{
    m_idLastControl = id;
    CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!item) Fail();
    return item->GetWidget();
}

// Never returns, and the exchange functions rely on that: their assignment after the check is
// reached only with a good value. The focus moves only when reading from the controls.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate) throw CUserException{};
    // Back to the control that did not read, as the system does.
    if (m_pDlgWnd)
        if (CWnd* item = m_pDlgWnd->GetDlgItem(m_idLastControl)) item->SetFocus();
    throw CUserException{};
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // The exchange runs again with each UpdateData, so a control bound the first time is left as
    // it is.
    if (control.GetWidget()) return;
    QWidget* w = pDX->PrepareCtrl(id);
    control.SubclassWindow(w);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    QWidget* w = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = GetWidgetText(w);
    else
        SetWidgetText(w, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    QWidget* w = pDX->PrepareCtrl(id);
    if (!pDX->m_bSaveAndValidate)
    {
        SetWidgetText(w, FromQString(QString::number(value)));
        return;
    }
    bool ok = false;
    // The whole trimmed text must be an int: " 12 " gives 12, while an empty box, "12a" or a
    // number out of range is refused and value stays as it was.
    const int n = ToQString(GetWidgetText(w)).trimmed().toInt(&ok, 10);
    if (!ok)
    {
        AfxMessageBox(CString(u"Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = n;
}

// Call this directly after the DDX call of the same control, because Fail puts the focus on the
// last one prepared. Both limits are allowed: with 1 to 10, 10 passes and 11 fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum)
{
    if (!pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
    CString text;
    text.Format(u"Please enter an integer between %d and %d.", minimum, maximum);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    QWidget* w = pDX->PrepareCtrl(id);
    if (!pDX->m_bSaveAndValidate)
    {
        // Fifteen significant digits keep binary rounding out of the box: 0.1 shows as "0.1".
        SetWidgetText(w, FromQString(QString::number(value, 'g', 15)));
        return;
    }
    bool ok = false;
    const double d = ToQString(GetWidgetText(w)).trimmed().toDouble(&ok);
    if (!ok)
    {
        AfxMessageBox(CString(u"Please enter a number."), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = d;
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    QWidget* w = pDX->PrepareCtrl(id);
    if (!pDX->m_bSaveAndValidate)
    {
        SetWidgetText(w, FromQString(QString::number(value)));
        return;
    }
    bool ok = false;
    const QString text = ToQString(GetWidgetText(w)).trimmed();
    // A leading minus leaves ok false, so "-5" ends in the message and is not converted; "0"
    // passes.
    const uint n = text.startsWith(QLatin1Char('-')) ? 0 : text.toUInt(&ok, 10);
    if (!ok)
    {
        AfxMessageBox(CString(u"Enter a positive integer."), MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = n;
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    auto* b = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
    // A control that is not a button is skipped quietly, while an id without a control has already
    // thrown in PrepareCtrl.
    if (!b) return;
    if (pDX->m_bSaveAndValidate)
        value = b->isChecked() ? 1 : 0;
    else
        b->setChecked(value != 0);
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index)
{
    auto* c = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!c) return;
    if (pDX->m_bSaveAndValidate)
        index = c->currentIndex();
    else
        c->setCurrentIndex(index);
}

#include "CSpinButtonCtrl.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace
{
// The control keeps its range and position as properties of its widget, so that the arrows work whether
// or not an object is bound to it.
int Prop(const QWidget* w, const char* name, int fallback)
{
    const QVariant v = w ? w->property(name) : QVariant();
    return v.isValid() ? v.toInt() : fallback;
}

// A fresh control's range runs from 100 down to 0.
constexpr int kDefaultLower = 100;
constexpr int kDefaultUpper = 0;
} // namespace

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    SetRange32(nLower, nUpper);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    if (QWidget* w = GetWidget())
    {
        w->setProperty("qm_lower", nLower);
        w->setProperty("qm_upper", nUpper);
        SetPos(GetPos());
    }
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    nLower = Prop(GetWidget(), "qm_lower", kDefaultLower);
    nUpper = Prop(GetWidget(), "qm_upper", kDefaultUpper);
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    QWidget* w = GetWidget();
    if (!w) return 0;
    const int old = GetPos();
    int lower = 0, upper = 0;
    GetRange32(lower, upper);
    w->setProperty("qm_pos", std::clamp(nPos, std::min(lower, upper), std::max(lower, upper)));
    return old;
}

int CSpinButtonCtrl::GetPos() const
{
    int lower = 0, upper = 0;
    GetRange32(lower, upper);
    return Prop(GetWidget(), "qm_pos", std::min(lower, upper));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    QWidget* w = GetWidget();
    const QVariant buddy = w ? w->property("qm_buddy") : QVariant();
    return buddy.isValid() ? FromHandle(buddy.value<QWidget*>()) : nullptr;
}

void CSpinButtonCtrl::Step(QWidget* control, bool upper)
{
    if (!control) return;
    const int lo = Prop(control, "qm_lower", kDefaultLower);
    const int hi = Prop(control, "qm_upper", kDefaultUpper);
    const int pos = Prop(control, "qm_pos", std::min(lo, hi));
    const int towardsUpper = hi >= lo ? 1 : -1;
    NMUPDOWN nm;
    nm.hdr.hwndFrom = control;
    nm.hdr.idFrom = static_cast<UINT_PTR>(control->property("qm_id").toInt());
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = pos;
    nm.iDelta = upper ? towardsUpper : -towardsUpper;
    LRESULT refused = 0;
    const QPointer<QWidget> alive(control);
    if (CWnd* owner = CWnd::FromHandle(control->parentWidget()))
        refused = owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    if (refused || !alive) return;
    control->setProperty("qm_pos", std::clamp(pos + nm.iDelta, std::min(lo, hi), std::max(lo, hi)));
}

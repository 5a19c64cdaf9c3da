#include "CSliderCtrl.h"

#include "CDialogBuilder.h"

#include <QSignalBlocker>
#include <QSlider>

namespace
{
QSlider* Slider(const CWnd* w)
{
    return qobject_cast<QSlider*>(w->GetWidget());
}
} // namespace

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    QSlider* s = Slider(this);
    if (!s) return;
    // The owner hears only of the user's moves, not of the ones the program makes.
    const QSignalBlocker block(s);
    s->setRange(nMin, std::max(nMin, nMax));
    if (bRedraw) s->update();
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    QSlider* s = Slider(this);
    nMin = s ? s->minimum() : 0;
    nMax = s ? s->maximum() : 0;
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* s = Slider(this);
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* s = Slider(this);
    return s ? s->maximum() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    QSlider* s = Slider(this);
    if (!s) return;
    const QSignalBlocker block(s);
    s->setValue(nPos);
}

int CSliderCtrl::GetPos() const
{
    QSlider* s = Slider(this);
    return s ? s->value() : 0;
}

int CSliderCtrl::SetPageSize(int nSize)
{
    QSlider* s = Slider(this);
    if (!s) return 0;
    const int old = s->pageStep();
    s->setPageStep(nSize);
    return old;
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    QWidget* w = CDialogBuilder::CreateControl("msctls_trackbar32", style, 0, CString(), static_cast<int>(id),
                                               parent->GetWidget());
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(w);
    return TRUE;
}

void CSliderCtrl::SetTicFreq(int nFreq)
{
    if (QSlider* s = Slider(this)) s->setTickInterval(std::max(1, nFreq));
}

#include "CTabCtrl.h"

#include "QtConvert.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace
{
QTabBar* Bar(const CWnd* w)
{
    return qobject_cast<QTabBar*>(w->GetWidget());
}
} // namespace

int CTabCtrl::InsertItem(int item, LPCTSTR text)
{
    QTabBar* bar = Bar(this);
    if (!bar || item < 0) return -1;
    const QSignalBlocker quiet(bar);
    return bar->insertTab(std::min(item, bar->count()), ToQString(CString(text)));
}

int CTabCtrl::GetItemCount() const
{
    QTabBar* bar = Bar(this);
    return bar ? bar->count() : 0;
}

CString CTabCtrl::GetItemText(int item) const
{
    QTabBar* bar = Bar(this);
    return bar ? FromQString(bar->tabText(item)) : CString();
}

BOOL CTabCtrl::DeleteAllItems()
{
    QTabBar* bar = Bar(this);
    if (!bar) return FALSE;
    const QSignalBlocker quiet(bar);
    while (bar->count())
        bar->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetCurSel() const
{
    QTabBar* bar = Bar(this);
    return bar ? bar->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int item)
{
    QTabBar* bar = Bar(this);
    if (!bar || item < 0 || item >= bar->count()) return -1;
    const int previous = bar->currentIndex();
    const QSignalBlocker quiet(bar);
    bar->setCurrentIndex(item);
    return previous;
}

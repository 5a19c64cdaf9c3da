/*
 * Maps the Windows combo box calls onto the attached QComboBox. Each call looks the widget up
 * anew, and without one the index and count calls return CB_ERR. Calls that add items put the
 * selection index back afterwards, because Qt moves it along with the item.
 */
#include "CComboBox.h"

#include "QtConvert.h"

#include <QComboBox>

namespace
{
QComboBox* Box(const CWnd* w)
{
    return qobject_cast<QComboBox*>(w->GetWidget());
}
} // namespace

int CComboBox::AddString(LPCTSTR text)
{
    QComboBox* c = Box(this);
    if (!c) return CB_ERR;
    // Qt may also select the first item put into an empty box; restoring -1 leaves nothing
    // selected.
    const int keep = c->currentIndex();
    const QString item = ToQString(text);
    // A sorted box places the item among the others, ignoring case; the selection index stays put.
    int at = c->count();
    if (GetStyle() & CBS_SORT)
        for (int i = 0; i < c->count(); ++i)
            if (QString::compare(item, c->itemText(i), Qt::CaseInsensitive) < 0)
            {
                at = i;
                break;
            }
    c->insertItem(at, item);
    c->setCurrentIndex(keep);
    return at;
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    QComboBox* c = Box(this);
    if (!c || index > c->count()) return CB_ERR;
    // A negative index appends. The sort style is not consulted here, unlike in AddString.
    if (index < 0) index = c->count();
    const int keep = c->currentIndex();
    c->insertItem(index, ToQString(text));
    // The system keeps the selection index where it was, not the item.
    c->setCurrentIndex(keep);
    return index;
}

int CComboBox::DeleteString(int index)
{
    QComboBox* c = Box(this);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    const int keep = c->currentIndex();
    c->removeItem(index);
    // Deleting the selected item leaves no selection instead of Qt's choice of a neighbour.
    if (keep == index) c->setCurrentIndex(-1);
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = Box(this)) c->clear();
}

int CComboBox::GetCount() const
{
    QComboBox* c = Box(this);
    return c ? c->count() : CB_ERR;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    QComboBox* c = Box(this);
    text = c && index >= 0 && index < c->count() ? FromQString(c->itemText(index)) : CString();
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = Box(this);
    return c ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* c = Box(this);
    if (!c || index >= c->count()) return CB_ERR;
    c->setCurrentIndex(index);
    // Index -1 clears the selection, yet returns CB_ERR just as a failure does.
    return index < 0 ? CB_ERR : index;
}

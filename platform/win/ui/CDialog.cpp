#include "CDialog.h"

#include "CDialogBuilder.h"
#include "CWinApp.h"
#include "RcResource.h"

#include <algorithm>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace
{
std::function<void(CDialog&)>& ModalHook()
{
    static std::function<void(CDialog&)> hook;
    return hook;
}

// The window a dialog opens over: its parent's, else the application's main window when it is shown.
QWidget* OwnerWindow(CWnd* parent)
{
    if (parent && parent->GetWidget()) return parent->GetWidget()->window();
    CWnd* main = AfxGetMainWnd();
    QWidget* w = main ? main->GetWidget() : nullptr;
    return w && w->isVisible() ? w->window() : nullptr;
}

// Centred on the owner, or on the screen without one, and kept on the screen the owner is on.
void CentreOnOwner(QWidget* dialog, QWidget* owner)
{
    // The size the window shows at: its layout may still grow it to its controls' minimum.
    if (QLayout* layout = dialog->layout()) layout->activate();
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    if (over.isEmpty()) return;
    // The window manager frames the dialog only once it is shown; it gets the owner's frame, so its
    // framed size is known already and the frame, not the inside, is what is centred.
    QSize framed = dialog->size();
    if (owner && owner->isVisible() && !dialog->isVisible())
        framed += owner->frameGeometry().size() - owner->geometry().size();
    QPoint at = over.center() - QPoint(framed.width() / 2, framed.height() / 2);
    if (!area.isEmpty())
    {
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - framed.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - framed.height())));
    }
    dialog->move(at);
}

// Once shown, its frame too stays on the screen where it fits.
void KeepOnScreen(QWidget* dialog)
{
    QScreen* screen = dialog->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect frame = dialog->frameGeometry();
    if (area.isEmpty() || area.contains(frame)) return;
    QPoint at = frame.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft()) dialog->move(at);
}
// A modeless dialog is placed when it is first shown, as a modal one is when it opens: centred on its
// owner as it stands then, unless the program put it somewhere itself meanwhile.
class FirstShowPlacement : public QObject
{
  public:
    FirstShowPlacement(QWidget* dialog, CWnd* parent) : QObject(dialog), m_placed(dialog->pos()), m_pParent(parent)
    {
        dialog->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched != parent()) return false;
        auto* dialog = static_cast<QWidget*>(watched);
        dialog->removeEventFilter(this);
        if (dialog->pos() == m_placed)
        {
            CentreOnOwner(dialog, OwnerWindow(m_pParent));
            QTimer::singleShot(0, dialog, [dialog] { KeepOnScreen(dialog); });
        }
        deleteLater();
        return false;
    }

  private:
    QPoint m_placed;
    CWnd* m_pParent;
};
} // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(templateId) {}

CDialog::~CDialog()
{
    if (GetWidget()) DestroyWindow();
}

void CDialog::SetModalHook(std::function<void(CDialog&)> hook)
{
    ModalHook() = std::move(hook);
}

bool CDialog::BuildWindow(UINT templateId, CWnd* parent)
{
    if (GetWidget()) return false;
    const RcDialog* rc = FindDialogResource(static_cast<int>(templateId));
    if (!rc) return false;
    m_nIDTemplate = templateId;
    QWidget* w = CDialogBuilder::Build(*rc, parent ? parent->GetWidget() : nullptr);
    Attach(w);
    return true;
}

void CDialog::FocusFirstControl()
{
    for (CWnd* child : GetChildWindows())
        if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled() && child->IsWindowVisible())
        {
            child->SetFocus();
            return;
        }
}

INT_PTR CDialog::DoModal()
{
    if (!BuildWindow(m_nIDTemplate, m_pParentWnd)) return -1;
    m_bEnded = false;
    m_nModalResult = -1;
    QWidget* w = GetWidget();
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_pLoop = &loop;
    const QPoint placed = w->pos();
    const BOOL setFocus = OnInitDialog();
    if (!m_bEnded && GetWidget())
    {
        // A dialog that placed itself while initialising keeps its place; it is centred once its
        // texts are fitted, which may widen it.
        const bool centre = w->pos() == placed;
        CDialogBuilder::FinishLayout(w);
        if (centre) CentreOnOwner(w, OwnerWindow(m_pParentWnd));
        w->show();
        if (centre) KeepOnScreen(w);
        w->activateWindow();
        if (setFocus) FocusFirstControl();
        if (ModalHook())
            QTimer::singleShot(0, &loop,
                               [this]()
                               {
                                   if (!m_bEnded && ModalHook()) ModalHook()(*this);
                               });
        if (!m_bEnded) loop.exec();
    }
    m_pLoop = nullptr;
    if (GetWidget()) DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (!BuildWindow(templateId, parent)) return FALSE;
    m_bEnded = false;
    const BOOL setFocus = OnInitDialog();
    CDialogBuilder::FinishLayout(GetWidget());
    // Only a window of its own: a dialog made as a child control of a pane keeps the place its pane gives.
    if (GetWidget() && GetWidget()->isWindow() && !GetWidget()->isVisible())
        new FirstShowPlacement(GetWidget(), parent);
    if (GetWidget() && (GetWidget()->property("qm_style").toUInt() & WS_VISIBLE))
    {
        GetWidget()->show();
        if (setFocus) FocusFirstControl();
    }
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_bEnded = true;
    if (m_pLoop)
        m_pLoop->quit();
    else if (GetWidget())
        GetWidget()->hide();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

#include "CDialog.h"

#include "CDialogBuilder.h"
#include "RcResource.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace
{
std::function<void(CDialog&)>& ModalHook()
{
    static std::function<void(CDialog&)> hook;
    return hook;
}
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
    const BOOL setFocus = OnInitDialog();
    if (!m_bEnded && GetWidget())
    {
        CDialogBuilder::FinishLayout(w);
        w->show();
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

// A dialog from a template: modal runs in a nested event loop, modeless ones stay up until destroyed.
#pragma once

#include "CWnd.h"

#include <functional>

class QEventLoop;

class CDialog : public CWnd
{
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // The dialog's result, or -1 when its template or window could not be made.
    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsModal() const { return m_pLoop != nullptr; }

    // Called with every modal dialog once its loop runs; tests answer dialogs through it.
    static void SetModalHook(std::function<void(CDialog&)> hook);

    CWnd* m_pParentWnd;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    bool BuildWindow(UINT templateId, CWnd* parent);
    void FocusFirstControl();

    UINT m_nIDTemplate;
    int m_nModalResult = -1;
    bool m_bEnded = false;
    QEventLoop* m_pLoop = nullptr;
};

// The feature-pack dialog adds nothing the viewer uses.
class CDialogEx : public CDialog
{
  public:
    using CDialog::CDialog;
};

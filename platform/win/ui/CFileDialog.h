// The open and save file dialogs: a Qt file dialog, or the answer a test gives in its place.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <functional>

class CWnd;

// Flags of the constructor: the platform's save dialog always asks before an existing file is
// replaced, and shows no read-only box.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;

class CFileDialog
{
  public:
    // bOpen chooses the open dialog; the filter is "Name|pattern;pattern|...|" as the Windows code writes it.
    CFileDialog(BOOL bOpen, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr, DWORD flags = 0,
                LPCTSTR filter = nullptr, CWnd* pParent = nullptr);

    // IDOK with the chosen path, or IDCANCEL.
    INT_PTR DoModal();
    CString GetPathName() const { return m_strPathName; }
    CString GetFileName() const;
    CString GetFolderPath() const;

    // Replaces the dialog: the hook sets the path (SetPathName) and returns IDOK or IDCANCEL.
    static void SetAnswerHook(std::function<INT_PTR(CFileDialog&)> hook);
    void SetPathName(const CString& path) { m_strPathName = path; }

    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strInitialFolder;
    CString m_strTitle;

  private:
    CString m_strPathName;
    CWnd* m_pParent;
};

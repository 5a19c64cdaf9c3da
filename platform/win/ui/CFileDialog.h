// The open and save file dialogs: a Qt file dialog, or the answer a test gives in its place.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <functional>
#include <vector>

#include <QStringList>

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
    virtual ~CFileDialog() = default;

    // IDOK with the chosen path, or IDCANCEL.
    virtual INT_PTR DoModal();
    // Whether the dialog offers a preview of the file under selection.
    virtual bool HasPreview() const { return false; }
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

  protected:
    // The answer of the test's hook, or nothing when none is installed.
    bool AnswerByHook(INT_PTR& result);
    CWnd* m_pParent;

  private:
    CString m_strPathName;
};

// "Name|*.a;*.b|Other|*.c||" as the toolkit writes it: "Name (*.a *.b);;Other (*.c)". A name that
// lists its patterns in brackets already keeps them once; "*." (a name without extension, as the Windows
// code writes it) and "*.*" become "*".
QString QtFileFilter(const CString& filter);
// The patterns of each filter of "Name|*.a;*.b|Other|*.c||", as written.
std::vector<QStringList> FileFilterPatterns(const CString& filter);
// Whether a file name matches one of the patterns, letters in either case; "*." matches a name without
// a dot, "*" and "*.*" any name.
bool MatchesFileFilter(const QStringList& patterns, const QString& fileName);

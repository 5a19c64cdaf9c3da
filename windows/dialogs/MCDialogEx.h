// The base of every dialog: the title band, the application title as caption, and translation on opening.
#pragma once

#include "CDialog.h"
#include "MCButtonColor.h"

#include <utility>
#include <vector>

class CListCtrl;

class MCDialogEx : public CDialogEx
{
  public:
    MCDialogEx(UINT templateId, CWnd* parent = nullptr, bool title = true);

    BOOL OnInitDialog() override;
    // Shown unchanged: callers translate first. With the band it paints at once.
    void SetTitle(const CString& text);
    void GetTitle(CString& text);
    // Translates the window's caption and its direct children (not theirs).
    static void TranslateWindow(CWnd* window);
    int GetTitleHeight();
    void MoveControlsDown();

    const bool m_bTitle;
    MCButtonColor m_btnTitle;
    int m_nTitleHeight = 25;
};

// Delivers the waiting messages once. While a wait or progress dialog is up
// only painting, timers and that dialog's Cancel and Esc get through.
void PumpMessages();
// Delivers the waiting messages once, unfiltered; true while a quit request
// waits, which it leaves in place.
bool PumpMessagesUntilQuit();
// The user's documents folder with a trailing '/', else the home folder.
CString GetDocumentsFolder();
// A report list with these columns (title, width for a desktop 1920 pixels wide).
void InitListColumns(CListCtrl* list, const std::vector<std::pair<CString, int>>& columns);

// Drives the windows in tests: answers modal dialogs and platform services, sends input, fires timers.
#pragma once

#include "CFont.h"
#include "CRect.h"
#include "CString.h"
#include "WinServices.h"

#include <QPoint>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class CDialog;
class CMenu;
class QWidget;

class CWinTestDriver : public IMessageBoxes,
                       public IColorChooser,
                       public IFontChooser,
                       public IClipboard,
                       public IDesktopMetrics,
                       public IMemoryStatus,
                       public IHelpViewer,
                       public IFileDialogs,
                       public IProcessStarter
{
  public:
    // Installs itself for every service, turns timers manual and menus captured;
    // the destructor puts the defaults back.
    CWinTestDriver();
    ~CWinTestDriver() override;
    CWinTestDriver(const CWinTestDriver&) = delete;
    CWinTestDriver& operator=(const CWinTestDriver&) = delete;

    // Handlers for the next modal dialogs, in order, each run inside the
    // dialog's loop. A modal dialog with no handler left ends with IDCANCEL
    // and is counted in unansweredModals.
    void AnswerModal(std::function<void(CDialog&)> handler);
    int unansweredModals = 0;

    struct ShownMessage
    {
        CString text;
        CString caption;
        UINT type;
    };
    std::vector<ShownMessage> messages;
    std::deque<int> messageAnswers; // empty: IDOK

    std::function<int(COLORREF initial, COLORREF custom[16], COLORREF& chosen)> colorAnswer;
    // The font chooser: each request is recorded with the font it started from (none left: Cancel).
    struct FontRequest
    {
        LOGFONT font;
        DWORD flags;
        int pixelsPerInch;
    };
    std::vector<FontRequest> fontRequests;
    std::function<int(LOGFONT& font, DWORD flags)> fontAnswer;

    CString clipboard;
    std::string clipboardRtf; // the formatted form of the last rich copy; emptied by a plain one
    CRect desktop{0, 0, 1920, 1080};
    int pixelsPerInch = 96;
    std::optional<uint64_t> availableMemory = uint64_t(4) << 30;
    std::vector<std::pair<DWORD, UINT>> helpShown;

    // File dialogs: each asked one is recorded; the answers are full paths, taken in order (none left:
    // Cancel).
    struct FileRequest
    {
        bool open;
        CString initialFolder, filter, proposed;
        // The dialog asked offered the preview of the file under selection.
        bool preview = false;
    };
    std::vector<FileRequest> fileRequests;
    std::deque<CString> fileAnswers;
    // Folder choices: the titles asked with, and the answers, taken in order (none left: Cancel).
    std::vector<CString> folderRequests;
    std::deque<CString> folderAnswers;

    // Programs started, with their arguments; startResult is what the start reports.
    std::vector<std::vector<CString>> startedProcesses;
    bool startResult = true;

    struct TrackedMenu
    {
        std::vector<CString> items;
        CPoint at;
    };
    std::vector<TrackedMenu> menus;
    UINT menuAnswer = 0;

    // Input sent at once.
    static void Click(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void RightClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void TypeText(QWidget* widget, const QString& text);
    static void PressKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Input queued for the next pump.
    static void PostClick(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void PostKey(QWidget* widget, int qtKey, const QString& text = QString());

    // IMessageBoxes and the other services.
    int Show(CWnd* owner, const CString& text, const CString& caption, UINT type) override;
    int Choose(CWnd* owner, COLORREF initial, COLORREF custom[16], COLORREF& chosen) override;
    int Choose(CWnd* owner, LOGFONT& font, DWORD flags, int pixelsPerInch) override;
    bool SetText(const CString& text) override;
    CString GetText() override;
    bool SetRichText(const CString& text, const std::string& rtf) override;
    CRect DesktopRect() override { return desktop; }
    int LogicalPixelsPerInch() override { return pixelsPerInch; }
    std::optional<uint64_t> AvailableBytes() override { return availableMemory; }
    void Show(DWORD context, UINT command) override { helpShown.emplace_back(context, command); }
    int ChooseFile(CWnd* owner, bool open, const CString& initialFolder, const CString& filter,
                   CString& path) override;
    int ChooseFolder(CWnd* owner, const CString& title, CString& folder) override;
    bool Start(const CString& program, const std::vector<CString>& arguments) override;

  private:
    std::deque<std::function<void(CDialog&)>> m_modalHandlers;
};

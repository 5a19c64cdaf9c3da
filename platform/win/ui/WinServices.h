// The platform services the windows call through small interfaces, so tests can answer them.
#pragma once

#include "CRect.h"
#include "CString.h"
#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CWnd;
struct LOGFONT;

class IMessageBoxes
{
  public:
    virtual ~IMessageBoxes() = default;
    // Returns the id of the button chosen (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int Show(CWnd* owner, const CString& text, const CString& caption, UINT type) = 0;
};

class IColorChooser
{
  public:
    virtual ~IColorChooser() = default;
    // Runs the chooser on the initial colour with the 16 custom colours, which
    // it edits in place; returns IDOK with the chosen colour, or IDCANCEL.
    virtual int Choose(CWnd* owner, COLORREF initial, COLORREF custom[16], COLORREF& chosen) = 0;
};

class IFontChooser
{
  public:
    virtual ~IFontChooser() = default;
    // Runs the chooser on the font (heights in pixels at pixelsPerInch) with the CF_ flags; on IDOK the
    // font holds the choice. Without CF_EFFECTS the underline, strike-out and character set stay as given.
    virtual int Choose(CWnd* owner, LOGFONT& font, DWORD flags, int pixelsPerInch) = 0;
};

class IClipboard
{
  public:
    virtual ~IClipboard() = default;
    virtual bool SetText(const CString& text) = 0;
    virtual CString GetText() = 0;
    // The text with its formatted form as RTF; a clipboard without formats keeps the text alone.
    virtual bool SetRichText(const CString& text, const std::string& rtf) { return SetText(text); }
};

class IDesktopMetrics
{
  public:
    virtual ~IDesktopMetrics() = default;
    virtual CRect DesktopRect() = 0;
    virtual int LogicalPixelsPerInch() = 0;
};

class IMemoryStatus
{
  public:
    virtual ~IMemoryStatus() = default;
    // Available physical memory in bytes; nothing when it cannot be read.
    virtual std::optional<uint64_t> AvailableBytes() = 0;
};

class IHelpViewer
{
  public:
    virtual ~IHelpViewer() = default;
    virtual void Show(DWORD context, UINT command) = 0;
};

class IFileDialogs
{
  public:
    virtual ~IFileDialogs() = default;
    // Asks for a file to open or to save; path holds the proposed name (with initialFolder the folder
    // to start in) and receives the chosen full path. filter is in the system's "Name|*.ext||" form.
    // Returns IDOK or IDCANCEL. The overwrite question is the caller's.
    virtual int ChooseFile(CWnd* owner, bool open, const CString& initialFolder, const CString& filter,
                           CString& path) = 0;
    // Asks for an existing folder, starting in folder, which receives the choice (without a trailing
    // separator). Returns IDOK or IDCANCEL.
    virtual int ChooseFolder(CWnd* owner, const CString& title, CString& folder) = 0;
};

class IProcessStarter
{
  public:
    virtual ~IProcessStarter() = default;
    // Starts the program with these arguments, detached, without any shell; false when it did not start.
    virtual bool Start(const CString& program, const std::vector<CString>& arguments) = 0;
};

// The services in force: the Qt ones unless a test installed others.
class CWinServices
{
  public:
    static IMessageBoxes& MessageBoxes();
    static IColorChooser& ColorChooser();
    static IFontChooser& FontChooser();
    static IClipboard& Clipboard();
    static IDesktopMetrics& DesktopMetrics();
    static IMemoryStatus& MemoryStatus();
    static IHelpViewer& HelpViewer();
    static IFileDialogs& FileDialogs();
    static IProcessStarter& ProcessStarter();

    // Null puts the default back.
    static void SetMessageBoxes(IMessageBoxes* s);
    static void SetColorChooser(IColorChooser* s);
    static void SetFontChooser(IFontChooser* s);
    static void SetClipboard(IClipboard* s);
    static void SetDesktopMetrics(IDesktopMetrics* s);
    static void SetMemoryStatus(IMemoryStatus* s);
    static void SetHelpViewer(IHelpViewer* s);
    static void SetFileDialogs(IFileDialogs* s);
    static void SetProcessStarter(IProcessStarter* s);
};

// The message box of the application: its title is the application title.
int AfxMessageBox(const CString& text, UINT type = MB_OK);

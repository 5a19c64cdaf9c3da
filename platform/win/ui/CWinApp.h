// The application object's services the windows use: the registry profile, help and the main window.
#pragma once

#include "CCmdTarget.h"
#include "CString.h"
#include "WinPrinters.h"
#include "WinTypes.h"

#include <memory>
#include <optional>

class CWnd;
class QSettings;

// The product name; names the profile file and stands in every title band's caption.
extern CString g_strAppTitle;

class CWinApp : public CCmdTarget
{
  public:
    CWinApp();
    ~CWinApp() override;

    // The profile is an INI file, "Quillmere LTD/<g_strAppTitle>.ini" in the
    // user's configuration folder, or under $TARNWICK_HOME when that is set.
    // A missing value reads as the default; every write reaches the file at
    // once. Section and value names are taken literally: "/" and "\" never
    // open a sub-section.
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    // A null value deletes the entry; a null entry deletes the whole section.
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    static CString GetProfilePath();

    // With HH_HELP_CONTEXT shows the help page of the context number, when one is installed.
    void HtmlHelp(UINT_PTR data, UINT command = HH_HELP_CONTEXT);

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    CWnd* m_pMainWnd = nullptr;

    // The application's printer (what the system keeps in its device-mode and device-names blocks);
    // empty until a print asks for the system's default printer or the user picks one.
    std::optional<PrinterSettings> m_printer;
    // Set once the user was told that no printer is installed: the next prints go to a PDF file unasked.
    bool m_bToldNoPrinter = false;
    // The application's printer, taking the system's default printer first when it has none; without
    // a usable default printer, the PDF file printer (WinPrinters.h).
    BOOL GetPrinterDeviceDefaults(PrinterSettings& settings);

  private:
    QSettings& Settings();

    std::unique_ptr<QSettings> m_settings;
    CString m_settingsPath;
};

// The application object; a plain one is made on first use when the program made none.
CWinApp* AfxGetApp();
// The application's main window; null before the program made one.
CWnd* AfxGetMainWnd();

// Puts the numeric locale back to "C" after Qt's start-up, so decimal strings
// and exports never get decimal commas, and installs the Qt text measurer.
void InitWinApplication();

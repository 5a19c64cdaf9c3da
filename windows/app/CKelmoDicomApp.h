// The viewer's application object: start-up and exit, options and switches, the current mouse tool, the
// interface language, and the opening of files, folders and DICOMDIRs with their series-loading threads.
#pragma once

#include "CUserOptions.h"
#include "CWinApp.h"
#include "LevelWindowPresets.h"
#include "MouseTools.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomSeries;
class CDicomDoc;
class CDicomSeriesView;
class CMainFrame;
struct SeriesLoadThread;

class CKelmoDicomApp : public CWinApp
{
  public:
    CKelmoDicomApp();
    ~CKelmoDicomApp() override;

    // Start-up: options, language, the core's switches and front-end hooks, the document and the main
    // window; then opens what the first plain argument names, else the working folder's DICOMDIR. FALSE
    // when the main window could not be made.
    BOOL InitInstance(const std::vector<CString>& vArgs);
    // Exit: stops the loading threads and writes the options back with a clean-exit mark.
    int ExitInstance();

    // The path the command line names: the first argument that is no switch. "-l" and "-m" take the
    // argument after them as their value; an argument starting with '/' is a switch only when it names
    // nothing that exists.
    static CString ParseCommandLine(const std::vector<CString>& vArgs);

    // A folder, a DICOMDIR, a zip file or a DICOM file; FALSE when nothing could be opened.
    BOOL OpenPath(const CString& strPath);
    // Reads the directory (asking for its password until it reads or the user cancels) and starts one
    // loading thread per series. The directory, a folder's files and a single file are read on a
    // worker; a close of the main window meanwhile opens nothing and says nothing.
    BOOL OpenDicomDir(const CString& strPath);
    BOOL OpenFolder(const CString& strFolder);
    BOOL OpenFile(const CString& strPath);
    // Unpacks a zip file into a temporary folder kept while the program runs (its series read their
    // files from it later) and opens the folder's DICOMDIR, or the folder as one, from there.
    BOOL OpenZipFile(const CString& strPath);
    // Why a directory's series opened no frame, as one line naming it ("Series 1 could not be read: its
    // file is missing.").
    static CString WhySeriesUnread(CDicomDirSeries* pRecord);
    // A series that opened without some of its record's files (indices into the record): the series, how
    // many of how many, then each file as the DICOMDIR names it and whether it is missing or unreadable.
    static CString WhyFilesUnread(CDicomDirSeries* pRecord, const std::vector<unsigned long>& vUnread);
    // Whether the file is a zip file rather than a DICOM file or picture: by its name, or by its
    // signature where a DICOM file would have its preamble.
    static bool IsZipFile(const CString& strPath);
    // Turns the message loop until every loading thread has finished, adding their files to the series
    // and refreshing the thumbnails every 100 ms.
    void WaitForSeriesThreads();
    bool AreSeriesThreadsRunning() const;
    // "Open St&udy...": a DICOMDIR chosen by the user, shown study by study to open from.
    void OnOpenStudy();
    // "Open DICOM &CD/DVD": the DICOMDIR of the disc in the drive; with several discs the user picks one.
    void OnOpenCDRom();
    // Reads a series record's files into the open series at nPosition on this thread and shows it.
    void LoadSeriesNow(CDicomDir* pDir, CDicomDirSeries* pRecord, CDicomSeries* pSeries, int nPosition);

    // Makes lc the interface language, stores it as "Settings"/"Interface Language" and rebuilds the menus.
    void SetInterfaceLanguage(int lc);
    // The one-series-per-file switches, stored under "Settings" and given to the core at once.
    void SetOneSeriesPerUSFile(bool bOn);
    void SetOneSeriesPerMGFile(bool bOn);

    CDicomDoc* GetDocument() const { return m_pDoc.get(); }
    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    // The series view of the main window's tabs; null without a main window.
    CDicomSeriesView* GetSeriesView() const;

    // The user closed the main window: the loading threads stop and the program ends its event loop
    // through m_fnQuit (set by the program; tests leave it empty).
    void OnMainFrameClose();
    bool IsQuitRequested() const { return m_bQuitRequested; }
    std::function<void()> m_fnQuit;

    CUserOptions m_options;
    // The level/window presets in menu order; read at start-up, replaced by the preset editor.
    std::vector<LEVELWINDOW> m_vLevelWindows;

  private:
    void MapCommands();
    // Runs the load's read on its worker while the window paints and answers, with the wait cursor and
    // "Please wait..." in the status bar. False when the main window was closed meanwhile: the read is
    // stopped and nothing it read may be used.
    bool RunReadOnWorker(SeriesLoadThread& load);
    // "Mouse &Options...": the mouse options dialog over the user options.
    void OnMouseOptions();
    // "Modality &Default Annotations...", "Annotation &Font Setup..." and "Ot&her Options...": their
    // dialogs, then the views drawn anew with what changed.
    void OnDefaultAnnotations();
    void OnAnnotationFontSetup();
    void OnOtherOptions();
    // The application's layout direction for the current interface language.
    static void ApplyLayoutDirection();
    // Hands the user options to the drawing layers and the display switches after they changed.
    void PublishOptions();
    void InstallFrontEnd();
    void ToggleSwitch(bool& bSwitch, const char16_t* settingsName);
    BOOL StartDirectoryLoad(CDicomDir* pDir);

    // The folders the opened zip files were unpacked into, removed when the program ends (after the
    // document whose series read from them).
    std::vector<std::unique_ptr<QTemporaryDir>> m_vUnpackedZips;
    std::unique_ptr<CDicomDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bQuitRequested = false;
};

CKelmoDicomApp* GetKelmoApp();

#include "CKelmoDicomApp.h"

#include "CMenuMnemonics.h"

#include "CDicom.h"
#include "CDicomDictionary.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomDoc.h"
#include "DicomLib.h"
#include "CDicomFile.h"
#include "CDicomImageView.h"
#include "CDicomSeriesView.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CDlgOpenStudy.h"
#include "CExportCommands.h"
#include "CMovieCommands.h"
#include "CFileDialog.h"
#include "CImageDialogCommands.h"
#include "CKelmoDicomView.h"
#include "CLocale.h"
#include "QtTranslations.h"
#include "CMainFrame.h"
#include "CWaitCursor.h"
#include "CommandIds.h"
#include "FontFitting.h"
#include "FrameBitmaps.h"
#include "VideoFrameDecoder.h"
#include "FrontEndServices.h"
#include "LevelWindowStore.h"
#include "LoadImageFile.h"
#include "MCImage.h"
#include "MCDialogEx.h"
#include "MCDlgInsertPassword.h"
#include "MCDlgMouseOptions.h"
#include "MCDlgOpenCDRom.h"
#include "MCFileName.h"
#include "MCDlgTagDictionary.h"
#include "CDlgAnnotationFontSetup.h"
#include "CDlgDefaultAnnotations.h"
#include "CDlgOtherOptions.h"
#include "OverlayDetails.h"
#include "PasswordContainer.h"
#include "QtConvert.h"
#include "ZipArchive.h"
#include "SeriesLoadThread.h"
#include "Utility.h"
#include "WinServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace
{
CKelmoDicomApp* g_pKelmoApp = nullptr;

constexpr const char16_t* kSettings = u"Settings";
// Stored at exit; a profile without it is a first start.
constexpr const char16_t* kProductVersion = u"1.1.0.0";

// The tool commands and the tool number each chooses.
constexpr std::pair<UINT, int> kToolCommands[] = {
    {32802, 1},  {33608, 2},  {32803, 3},  {32804, 25}, {32805, 26}, {32806, 27},
    {32828, 11}, {32835, 31}, {33599, 32}, {32817, 13}, {32818, 14}, {33734, 15},
    {33735, 16}, {33573, 33}, {32819, 21}, {32820, 22}, {32821, 24}, {32822, 23}};

CStringA Narrow(const CString& s)
{
    return CStringA(s.ToUtf8().c_str());
}

_MFONT ToMFont(const CUserFont& font)
{
    _MFONT f;
    const std::string face = font.strFace.ToUtf8();
    std::strncpy(f.lfFaceName, face.c_str(), sizeof(f.lfFaceName) - 1);
    f.nSize = font.nHeight;
    f.nWeight = font.nWeight;
    f.bItalics = font.nItalic != 0;
    f.bUnderline = font.nUnderline != 0;
    return f;
}

// The core's one-series-per-file switches as the user set them, while a directory is read into a tree;
// their defaults again after it.
struct SeriesPerFileSwitches
{
    SeriesPerFileSwitches()
    {
        CDicomDir::m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
        CDicomDir::m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
    }
    ~SeriesPerFileSwitches()
    {
        CDicomDir::m_bSeriesPerUSFile = false;
        CDicomDir::m_bSeriesPerMGFile = true;
    }
    SeriesPerFileSwitches(const SeriesPerFileSwitches&) = delete;
    SeriesPerFileSwitches& operator=(const SeriesPerFileSwitches&) = delete;
};

bool IsEncryptedFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(static_cast<qint64>(kContainerOverhead));
    return IsPasswordContainer(reinterpret_cast<const unsigned char*>(head.constData()),
                               static_cast<unsigned long>(head.size()));
}
} // namespace

CKelmoDicomApp* GetKelmoApp()
{
    return g_pKelmoApp;
}

CKelmoDicomApp::CKelmoDicomApp()
{
    g_pKelmoApp = this;
    MapCommands();
}

CKelmoDicomApp::~CKelmoDicomApp()
{
    for (auto& pLoad : g_vSeriesThreads)
        pLoad->Stop();
    g_vSeriesThreads.clear();
    m_pFrame.reset();
    m_pDoc.reset();
    if (g_pUserOptions == &m_options)
    {
        g_pUserOptions = nullptr;
        SetMouseOptions(nullptr);
    }
    ClearLevelWindows(m_vLevelWindows);
    if (g_pKelmoApp == this) g_pKelmoApp = nullptr;
}

void CKelmoDicomApp::InstallFrontEnd()
{
    InstallFrameBitmapServices();
    InstallVideoFrameDecoder();
    FrontEndServices s = GetFrontEndServices();
    s.getViewOverlays = [] { return g_DisplaySwitches.bShowOverlays; };
    s.getOverlayColor = []
    { return g_pUserOptions ? static_cast<int>(g_pUserOptions->m_clrOverlay) : 0xFF80FF; };
    s.getAnnotationColor = []
    { return g_pUserOptions ? static_cast<int>(g_pUserOptions->m_clrAnnotation) : 33023; };
    s.getDistanceColor = []
    { return g_pUserOptions ? static_cast<int>(g_pUserOptions->m_clrDistance) : 33023; };
    s.getAngleColor = [] { return g_pUserOptions ? static_cast<int>(g_pUserOptions->m_clrAngle) : 33023; };
    s.getAnnotationFont = []
    { return ToMFont(g_pUserOptions ? g_pUserOptions->m_fontAnnotation : CUserFont()); };
    s.getMeasurementFont = []
    { return ToMFont(g_pUserOptions ? g_pUserOptions->m_fontMeasurement : CUserFont()); };
    s.getApplyProcessingToRange = []
    {
        CDicomDoc* pDoc = g_pDicomDoc.load();
        return pDoc && pDoc->m_bApplyToRange;
    };
    s.getApplyAnnotationsToRange = []
    {
        CDicomDoc* pDoc = g_pDicomDoc.load();
        return pDoc && pDoc->m_bApplyAnnotationsToRange;
    };
    // Annotations read from files and moved by the tools are bounded by the fitted text sizes.
    s.getTextExtent = AnnotationTextExtent;
    SetFrontEndServices(s);
    SetOverlayDetailSource(GetOverlayDetailLines);
}

BOOL CKelmoDicomApp::InitInstance(const std::vector<CString>& vArgs)
{
    m_options.Read(*this);
    m_options.Publish();
    g_pUserOptions = &m_options;
    SetMouseOptions(&m_options);
    // New UIDs take the user's roots; a root that is no valid UID prefix leaves the core's own in place.
    for (const auto& [pRoot, pTarget] :
         {std::pair{&m_options.m_strInstanceUIDRoot, &CDicom::m_strSOPInstanceUIDRoot},
          std::pair{&m_options.m_strSeriesUIDRoot, &CDicom::m_strSeriesUIDRoot},
          std::pair{&m_options.m_strStudyUIDRoot, &CDicom::m_strStudyUIDRoot}})
    {
        CString root = *pRoot;
        if (!root.Trim().IsEmpty()) CDicom::SetUIDRoot(*pTarget, Narrow(root).GetString());
    }
    // The configured external dictionary adds to the built-in one; one that cannot be read leaves the
    // built-in dictionary alone.
    g_bUseExtDictionary = m_options.m_bUseExtDictionary != FALSE;
    g_strExtDictionaryFile = Narrow(m_options.m_strExtDictionaryFile);
    if (g_bUseExtDictionary && !g_strExtDictionaryFile.IsEmpty())
        g_clDicomDictionary.InitializeDictionary(g_strExtDictionaryFile.GetString());
    CLocale::SetCurrentLocale(static_cast<int>(GetProfileInt(kSettings, u"Interface Language", 0)));
    ApplyLayoutDirection();

    // The core's dates follow the user's short date form.
    SetShortDatePattern(CStringA(QLocale::system().dateFormat(QLocale::ShortFormat).toUtf8().constData()));
    CDicomDir::m_bOneSeriesPerUSFile = GetProfileInt(kSettings, u"Create one series per US file", 0) != 0;
    CDicomDir::m_bOneSeriesPerMGFile = GetProfileInt(kSettings, u"Create one series per MG file", 1) != 0;
    CDicomFile::SetDisableUndoInUS(m_options.m_bUseOptimizedMemory != FALSE);
    g_DisplaySwitches = CDisplaySwitches();
    g_DisplaySwitches.bShowRulers = GetProfileInt(kSettings, u"Show Ruler", 0) != 0;
    g_DisplaySwitches.bShowHorizontalGrid = GetProfileInt(kSettings, u"Show Horizontal Grid", 0) != 0;
    g_DisplaySwitches.bShowVerticalGrid = GetProfileInt(kSettings, u"Show Vertical Grid", 0) != 0;
    PublishOptions();
    g_nMouseTool = 1;
    g_strApplicationName = g_strAppTitle.ToUtf8();
    g_strApplicationVersion = CString(kProductVersion).ToUtf8();
    InstallFrontEnd();
    WriteProfileInt(kSettings, u"Clean Exit", 0);
    LoadLevelWindows(m_vLevelWindows);
    CDicomImageView::s_fnSeriesLoading = [this] { return AreSeriesThreadsRunning(); };

    m_pDoc = std::make_unique<CDicomDoc>();
    CImageDialogCommands::Map(*m_pDoc);
    CExportCommands::Map(*m_pDoc);
    CMovieCommands::Map(*m_pDoc);
    m_pDoc->m_bApplyZoomToRange = m_options.m_bApplyZoomToRange != FALSE;
    m_pDoc->m_bApplyAnnotationsToRange = m_options.m_bApplyAnnotationsToRange != FALSE;
    m_pDoc->m_fnGetMouseTool = [] { return g_nMouseTool; };
    // A view's close button frees the finished loads first, and does nothing while one still runs.
    m_pDoc->m_fnReleaseSeriesLoads = [this]
    {
        if (AreSeriesThreadsRunning()) return false;
        g_vSeriesThreads.clear();
        return true;
    };
    m_pDoc->m_fnSetMouseTool = [this](int nTool)
    {
        g_nMouseTool = nTool;
        if (m_pFrame) m_pFrame->UpdateToolBar();
    };
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    if (!m_pFrame->Create()) return FALSE;
    m_pMainWnd = m_pFrame.get();
    m_pFrame->GetMainWindow()->showMaximized();
    // The docks and tabs take their sizes from the posted layout requests; a file opened before them is
    // fitted to a view that then shrinks, and shows enlarged and off-centre.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    const CString strPath = ParseCommandLine(vArgs);
    if (!strPath.IsEmpty())
        OpenPath(strPath);
    else if (QFileInfo(QDir::current().filePath(QStringLiteral("DICOMDIR"))).isFile())
        OpenDicomDir(FromQString(QDir::current().absoluteFilePath(QStringLiteral("DICOMDIR"))));
    WaitForSeriesThreads();
    return TRUE;
}

int CKelmoDicomApp::ExitInstance()
{
    CDicomImageView::s_fnSeriesLoading = nullptr;
    for (auto& pLoad : g_vSeriesThreads)
        pLoad->Stop();
    g_vSeriesThreads.clear();
    if (m_pDoc)
    {
        m_options.m_bApplyZoomToRange = m_pDoc->m_bApplyZoomToRange;
        m_options.m_bApplyAnnotationsToRange = m_pDoc->m_bApplyAnnotationsToRange;
    }
    m_options.Write(*this);
    WriteProfileString(u"Version", u"Product Version", kProductVersion);
    WriteProfileInt(kSettings, u"Clean Exit", 1);
    return 0;
}

CString CKelmoDicomApp::ParseCommandLine(const std::vector<CString>& vArgs)
{
    for (size_t i = 0; i < vArgs.size(); ++i)
    {
        const CString& arg = vArgs[i];
        if (arg.IsEmpty()) continue;
        CString name = arg.Mid(1);
        name.MakeLower();
        const bool bSwitch = name == CString(u"l") || name == CString(u"m");
        // Absolute paths start with '/' here, so only the program's own switches are taken in their
        // Windows form "/l"; any other '/' word is a path, reported when it names nothing.
        if (arg[0] == u'-' || (arg[0] == u'/' && bSwitch && !QFileInfo::exists(ToQString(arg))))
        {
            if (bSwitch) ++i; // their value is not a file
            continue;
        }
        return arg;
    }
    return CString();
}

BOOL CKelmoDicomApp::OpenPath(const CString& strPath)
{
    const QFileInfo info(ToQString(strPath));
    if (info.isDir())
    {
        const QString dicomdir = QDir(info.absoluteFilePath()).filePath(QStringLiteral("DICOMDIR"));
        if (QFileInfo(dicomdir).isFile()) return OpenDicomDir(FromQString(dicomdir));
        return OpenFolder(FromQString(info.absoluteFilePath()));
    }
    if (!info.exists())
    {
        std::fprintf(stderr, "tarnwick: %s: not found\n", qPrintable(ToQString(strPath)));
        AfxMessageBox(CString(CLocale::LoadText(u"The file could not be found")) + u"\n" + strPath,
                      MB_ICONERROR);
        return FALSE;
    }
    if (!info.isFile())
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The file could not be read")) + u"\n" + strPath,
                      MB_ICONERROR);
        return FALSE;
    }
    const MCFileName fileName(FromQString(info.absoluteFilePath()));
    if (fileName.GetFileName().CompareNoCase(u"DICOMDIR") == 0) return OpenDicomDir(fileName.m_strPath);
    if (IsZipFile(fileName.m_strPath)) return OpenZipFile(fileName.m_strPath);
    return OpenFile(fileName.m_strPath);
}

bool CKelmoDicomApp::IsZipFile(const CString& strPath)
{
    const QString path = ToQString(strPath);
    if (path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(132);
    // A DICOM file's preamble is free to start with anything; its "DICM" marker says what it is.
    if (head.size() == 132 && head.endsWith("DICM")) return false;
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

BOOL CKelmoDicomApp::OpenZipFile(const CString& strPath)
{
    auto pFolder =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tarnwick-zip-XXXXXX")));
    if (!pFolder->isValid())
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The temporary folder could not be created")), MB_ICONERROR);
        return FALSE;
    }
    ZipUnpackReport report;
    {
        CWaitCursor wait;
        // The core's reader refuses the whole archive when an entry would leave the folder, is a link or
        // a device, or is encrypted, and bounds what it writes in all and for each entry by the archive's
        // size and the "Zip Unpack Limit MB" setting.
        const ZipUnpackLimits limits =
            ZipUnpackLimits::WithMegabytesAndEntries(GetProfileInt(kSettings, u"Zip Unpack Limit MB", 0),
                                                     GetProfileInt(kSettings, u"Zip Entry Limit", 0));
        report = UnpackZip(QFile::encodeName(ToQString(strPath)).toStdString(),
                           QFile::encodeName(pFolder->path()).toStdString(), limits);
    }
    if (report.result == ZipUnpackResult::TooLarge && report.bound != ZipBound::None)
    {
        CString text(CLocale::LoadText(u"The zip file could not be decompressed"));
        text += u"\n" + strPath + u"\n";
        // One entry names itself; the total and the count are the archive's, not the last entry's.
        if (report.bound == ZipBound::Entry)
            text += FromQString(QStringLiteral("%1 > %2 MB")
                                    .arg(QString::fromUtf8(report.entry.c_str()))
                                    .arg(qulonglong(report.limit >> 20)));
        else if (report.bound == ZipBound::Total)
            text += FromQString(QStringLiteral("> %1 MB in all").arg(qulonglong(report.limit >> 20)));
        else
            text += FromQString(QStringLiteral("> %1 entries").arg(qulonglong(report.limit)));
        AfxMessageBox(text, MB_ICONERROR);
        return FALSE;
    }
    if (report.result != ZipUnpackResult::Unpacked)
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The zip file could not be decompressed")) + u"\n" + strPath,
                      MB_ICONERROR);
        return FALSE;
    }
    if (report.files.empty())
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The zip file does not contain any DICOM image")) + u"\n" +
                          strPath,
                      MB_ICONERROR);
        return FALSE;
    }
    // A zipped disc keeps its DICOMDIR at the top or in the one folder the archive holds.
    QDir top(pFolder->path());
    const QStringList entries = top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (entries.size() == 1 && QFileInfo(top.filePath(entries.front())).isDir()) top.cd(entries.front());
    const QString dicomdir = top.filePath(QStringLiteral("DICOMDIR"));
    const CString folder = FromQString(pFolder->path());
    m_vUnpackedZips.push_back(std::move(pFolder));
    if (QFileInfo(dicomdir).isFile()) return OpenDicomDir(FromQString(dicomdir));
    return OpenFolder(folder);
}

bool CKelmoDicomApp::RunReadOnWorker(SeriesLoadThread& load)
{
    {
        CWaitCursor wait;
        if (m_pFrame) m_pFrame->SetPaneText(0, CString(CLocale::LoadText(u"Please wait...")));
        load.Start();
        // Wakes the wait below, which otherwise sleeps until the window has an event.
        QTimer tick;
        tick.start(10);
        while (!load.bFinished && !m_bQuitRequested)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (m_pFrame) m_pFrame->SetPaneText(0, m_pFrame->GetIdleMessage());
    }
    // A close meanwhile ends the parse in progress as well; Stop waits for that.
    load.Stop();
    return !m_bQuitRequested;
}

BOOL CKelmoDicomApp::OpenFile(const CString& strPath)
{
    // The file is read on a worker while the window paints and answers; a close of the main window
    // meanwhile stops the load and opens nothing.
    SeriesLoadThread load(strPath);
    if (!RunReadOnWorker(load)) return FALSE;
    auto pSeries = std::make_unique<CDicomSeries>();
    CStringA path = Narrow(strPath);
    // A picture the series refuses is tried as DICOM, here.
    if (!(load.pImage && pSeries->CreateFromImage(load.pImage.get(), path)) &&
        !(load.pImage ? pSeries->OpenFile(path)
                      : pSeries->OpenReadFile(load.pFile.release(), path, load.strProblem)))
    {
        CString text = CString(CLocale::LoadText(u"The file could not be read")) + u"\n" + strPath;
        // A DICOM file whose frames the decoders cannot make says which feature is missing.
        if (!pSeries->GetOpenProblem().IsEmpty())
            text += u"\n" + CString::FromUtf8(pSeries->GetOpenProblem().GetString());
        AfxMessageBox(text, MB_ICONERROR);
        return FALSE;
    }
    if (!pSeries->GetOpenProblem().IsEmpty())
        AfxMessageBox(CString(CLocale::LoadText(u"The file could not be read")) + u"\n" + strPath + u"\n" +
                          CString::FromUtf8(pSeries->GetOpenProblem().GetString()),
                      MB_ICONWARNING);
    CDicomSeries* pOpened = pSeries.get();
    const int nIndex = m_pDoc->AddSeries(pSeries.release());
    // The series view shows the new series; without automatic loading it shows it alone.
    if (CDicomSeriesView* pSeriesView = GetSeriesView())
    {
        if (!(g_pUserOptions && g_pUserOptions->m_bAutoLoadSeries)) pSeriesView->OnEmptyAllTiles();
        pSeriesView->DropSeries(pOpened, false);
    }
    m_pDoc->SetActiveSeries(nIndex, true);
    return TRUE;
}

BOOL CKelmoDicomApp::OpenFolder(const CString& strFolder)
{
    auto pDir = std::make_unique<CDicomDir>();
    {
        const SeriesPerFileSwitches switches;
        CDicomDir* dir = pDir.get();
        SeriesLoadThread load([dir, folder = Narrow(strFolder + u"/")]
                              { dir->CreateFromPath(folder, true, CStringA(), false); });
        if (!RunReadOnWorker(load)) return FALSE;
    }
    if (pDir->GetPatientCount() == 0)
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The folder does not contain any files")), MB_ICONERROR);
        return FALSE;
    }
    return StartDirectoryLoad(pDir.release());
}

BOOL CKelmoDicomApp::OpenDicomDir(const CString& strPath)
{
    const QFileInfo info(ToQString(strPath));
    const CStringA folder = Narrow(FromQString(info.absolutePath() + QLatin1Char('/')));
    const CStringA name = Narrow(FromQString(info.fileName()));
    auto pDir = std::make_unique<CDicomDir>();
    bool bRead = false;
    {
        const SeriesPerFileSwitches switches;
        // The directory is read on the worker, and again with each password given for a protected one.
        const auto read = [&]
        {
            CDicomDir* dir = pDir.get();
            SeriesLoadThread load([dir, folder, name, &bRead]
                                  { bRead = dir->CreateFromDICOMDIR(folder, name); });
            return RunReadOnWorker(load);
        };
        if (!read()) return FALSE;
        // A protected directory asks for its password until it reads or the user gives up.
        if (!bRead && IsEncryptedFile(info.absoluteFilePath()))
            while (!bRead)
            {
                MCDlgInsertPassword dlg(m_pFrame.get());
                if (dlg.DoModal() != IDOK) break;
                std::string password = dlg.m_strPassword.ToUtf8();
                pDir->SetPassword(CStringA(password.c_str()));
                OPENSSL_cleanse(password.data(), password.size());
                if (!read()) return FALSE;
            }
    }
    if (!bRead)
    {
        if (!IsEncryptedFile(info.absoluteFilePath()))
            AfxMessageBox(CString(CLocale::LoadText(u"Invalid DICOMDIR File")), MB_ICONERROR);
        return FALSE;
    }
    // Records the disc was not trusted with are told once for the whole DICOMDIR, never passed over
    // without a word.
    const std::vector<CStringA>& refused = pDir->GetRefusedFileIDs();
    if (!refused.empty())
    {
        constexpr size_t kShown = 20;
        CString text(CLocale::LoadText(u"These files of the DICOMDIR were refused and not opened:"));
        for (size_t i = 0; i < refused.size() && i < kShown; ++i)
        {
            const bool notAFile = i < pDir->GetFileIDRefusals().size() &&
                                  pDir->GetFileIDRefusals()[i] == CDicomDir::FileIDRefusal::NotAFile;
            text += u"\n" + FromQString(QString::fromUtf8(refused[i].GetString())) + u": ";
            text += CString(notAFile ? CLocale::LoadText(u"it is no file but a device, pipe or folder")
                                     : CLocale::LoadText(u"it leads outside the DICOMDIR's folder"));
        }
        if (refused.size() > kShown)
            text += FromQString(QStringLiteral("\n... +%1").arg(qulonglong(refused.size() - kShown)));
        AfxMessageBox(text, MB_ICONWARNING);
    }
    return StartDirectoryLoad(pDir.release());
}

BOOL CKelmoDicomApp::StartDirectoryLoad(CDicomDir* pDir)
{
    m_pDoc->AddDicomDir(pDir);
    int nMade = 0;
    for (unsigned long p = 0; p < pDir->GetPatientCount(); ++p)
    {
        CDicomDirPatient* pPatient = pDir->GetPatient(p);
        for (unsigned long s = 0; pPatient && s < pPatient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* pStudy = pPatient->GetStudy(s);
            for (unsigned long r = 0; pStudy && r < pStudy->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* pRecord = pStudy->GetSeries(r);
                if (!pRecord || pRecord->GetFileCount() == 0) continue;
                auto* pSeries = new CDicomSeries(pDir, pRecord);
                const int nIndex = m_pDoc->AddSeries(pSeries);
                g_vSeriesThreads.push_back(
                    std::make_unique<SeriesLoadThread>(pDir, pRecord, pSeries, nIndex));
                // The series view starts over with the directory's first series.
                if (nMade == 0)
                    if (CDicomSeriesView* pSeriesView = GetSeriesView())
                    {
                        pSeriesView->OnEmptyAllTiles();
                        pSeriesView->DropSeries(pSeries, false);
                    }
                ++nMade;
            }
        }
    }
    if (nMade == 0)
    {
        // Nothing refers to the directory: the document frees it.
        m_pDoc->CloseAllSeries();
        return FALSE;
    }
    return TRUE;
}

CString CKelmoDicomApp::WhySeriesUnread(CDicomDirSeries* pRecord)
{
    const QString number = QString::fromUtf8(pRecord->GetSeriesNumber().GetString()).trimmed();
    const QString name = number.isEmpty() ? ToQString(CString(CLocale::LoadText(u"A series")))
                                          : ToQString(CString(CLocale::LoadText(u"Series %1"))).arg(number);
    // Files that are not there say so; files that are there failed to read.
    const unsigned long nFiles = pRecord->GetFileCount();
    const CStringA folder = pRecord->GetPath();
    unsigned long nMissing = 0;
    for (unsigned long i = 0; i < nFiles; ++i)
        if (!QFileInfo::exists(
                QFile::decodeName(CDicomSeries::GetRecordFilePath(pRecord, folder, i).GetString())))
            ++nMissing;
    QString why;
    if (nMissing == nFiles)
        why = nFiles == 1 ? ToQString(CString(CLocale::LoadText(u"its file is missing")))
                          : ToQString(CString(CLocale::LoadText(u"its %1 files are missing"))).arg(nFiles);
    else if (nMissing)
        why = ToQString(CString(CLocale::LoadText(
                            u"%1 of its %2 files are missing, and the others could not be read")))
                  .arg(nMissing)
                  .arg(nFiles);
    else
        why = ToQString(CString(CLocale::LoadText(u"its files could not be read")));
    return FromQString(ToQString(CString(CLocale::LoadText(u"%1 could not be read: %2."))).arg(name, why));
}

CString CKelmoDicomApp::WhyFilesUnread(CDicomDirSeries* pRecord, const std::vector<unsigned long>& vUnread)
{
    const QString number = QString::fromUtf8(pRecord->GetSeriesNumber().GetString()).trimmed();
    const QString name = number.isEmpty() ? ToQString(CString(CLocale::LoadText(u"A series")))
                                          : ToQString(CString(CLocale::LoadText(u"Series %1"))).arg(number);
    QString text = ToQString(CString(CLocale::LoadText(u"%1 opened without %2 of its %3 files:")))
                       .arg(name)
                       .arg(vUnread.size())
                       .arg(pRecord->GetFileCount());
    const CStringA folder = pRecord->GetPath();
    constexpr size_t kShown = 20;
    for (size_t k = 0; k < vUnread.size() && k < kShown; ++k)
    {
        const unsigned long i = vUnread[k];
        const bool bMissing = !QFileInfo::exists(
            QFile::decodeName(CDicomSeries::GetRecordFilePath(pRecord, folder, i).GetString()));
        text += QStringLiteral("\n%1: %2")
                    .arg(QString::fromUtf8(pRecord->GetFileName(i).GetString()),
                         ToQString(CString(CLocale::LoadText(bMissing ? u"the file is missing"
                                                                      : u"it could not be read"))));
    }
    if (vUnread.size() > kShown) text += QStringLiteral("\n... +%1").arg(qulonglong(vUnread.size() - kShown));
    return FromQString(text);
}

bool CKelmoDicomApp::AreSeriesThreadsRunning() const
{
    return std::any_of(g_vSeriesThreads.begin(), g_vSeriesThreads.end(), [](auto& p) { return !p->bDone; });
}

void CKelmoDicomApp::WaitForSeriesThreads()
{
    if (g_vSeriesThreads.empty()) return;
    QElapsedTimer clock;
    clock.start();
    qint64 nLastStart = -1000, nLastRefresh = 0;
    CDicomSeries* pShown = nullptr;
    unsigned long nShownFrames = 0;
    while (true)
    {
        // One worker every 50 ms, so the first series fills first.
        const qint64 now = clock.elapsed();
        if (now - nLastStart >= 50)
            for (auto& pLoad : g_vSeriesThreads)
                if (!pLoad->bStarted)
                {
                    pLoad->Start();
                    nLastStart = now;
                    break;
                }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Files go into their series as they come, so that few decoded files wait at a time; the views
        // follow at the next refresh.
        for (auto& pLoad : g_vSeriesThreads)
            pLoad->TakeFiles();
        const bool bAllDone = !AreSeriesThreadsRunning();
        if (clock.elapsed() - nLastRefresh >= 100 || bAllDone ||
            std::all_of(g_vSeriesThreads.begin(), g_vSeriesThreads.end(),
                        [](auto& p) { return p->bFinished.load(); }))
        {
            nLastRefresh = clock.elapsed();
            for (auto& pLoad : g_vSeriesThreads)
            {
                pLoad->TakeFiles();
                pLoad->Finish();
            }
            // The shown series is laid out again whenever it grows.
            CDicomSeries* pActive = m_pDoc->GetActiveSeries();
            if (pActive && (pActive != pShown || pActive->GetFrameCount() != nShownFrames))
            {
                pShown = pActive;
                nShownFrames = pActive->GetFrameCount();
                for (CDicomDocView* pView : m_pDoc->GetViews())
                    pView->OnSeriesChanged(true);
                m_pDoc->ShowActiveFrame();
            }
            if (m_pFrame) m_pFrame->UpdateSeriesStatus(false);
        }
        if (bAllDone) break;
        QThread::msleep(2);
    }
    // Series whose files all failed to read are closed, and told once for the whole directory with the
    // files the other series opened without (unless their load was stopped); the passwords are no longer
    // needed.
    CString strUnread;
    for (auto& pLoad : g_vSeriesThreads)
    {
        if (pLoad->pDir) pLoad->pDir->WipePassword();
        if (!pLoad->pRecord || !pLoad->pSeries || !pLoad->bKeepGoing) continue;
        // A series that opened without some of its files says which, as one that opened none says why.
        if (pLoad->pSeries->GetFrameCount() == 0)
            strUnread += (strUnread.IsEmpty() ? CString() : CString(u"\n")) + WhySeriesUnread(pLoad->pRecord);
        else if (!pLoad->vUnread.empty())
            strUnread += (strUnread.IsEmpty() ? CString() : CString(u"\n")) +
                         WhyFilesUnread(pLoad->pRecord, pLoad->vUnread);
    }
    if (!strUnread.IsEmpty()) AfxMessageBox(strUnread, MB_ICONWARNING);
    for (int i = m_pDoc->GetSeriesCount() - 1; i >= 0; --i)
        if (CDicomSeries* p = m_pDoc->GetSeries(i); p && p->GetFrameCount() == 0) m_pDoc->CloseSeries(i);
    g_vSeriesThreads.clear();
    if (m_pDoc->GetActiveSeries())
        for (CDicomDocView* pView : m_pDoc->GetViews())
            pView->OnSeriesChanged(true);
    m_pDoc->ShowActiveFrame();
    if (m_pFrame) m_pFrame->UpdateSeriesStatus(true);
}

void CKelmoDicomApp::OnOpenStudy()
{
    if (AreSeriesThreadsRunning()) return;
    CFileDialog dlg(TRUE, nullptr, nullptr, 0, u"DICOMDIR Files |DICOMDIR||", m_pFrame.get());
    dlg.m_strInitialFolder = GetProfileString(kSettings, u"Open File Path", u"");
    if (dlg.DoModal() != IDOK) return;
    const CString strFolder = dlg.GetFolderPath() + u"/";
    WriteProfileString(kSettings, u"Open File Path", strFolder);
    auto pFile = std::make_unique<CDicomFile>();
    auto pDir = std::make_unique<CDicomDir>();
    bool bRead = false;
    {
        // The DICOMDIR and its tree are read on the worker; a close of the main window meanwhile opens
        // nothing.
        const SeriesPerFileSwitches switches;
        SeriesLoadThread load(
            [file = pFile.get(), dir = pDir.get(), path = Narrow(dlg.GetPathName()),
             folder = Narrow(strFolder), &bRead]
            {
                bRead = file->ReadFile(path, false) && file->GetFileType() == CDicomHeader::FILETYPE_DICOMDIR;
                if (bRead) dir->CreateFromDICOMDIR(folder, file);
            });
        if (!RunReadOnWorker(load)) return;
    }
    if (!bRead)
    {
        AfxMessageBox(CString(CLocale::LoadText(u"Invalid DICOMDIR File")), MB_ICONERROR);
        return;
    }
    auto pDlg = std::make_unique<CDlgOpenStudy>(m_pFrame.get());
    pDlg->m_pDoc = m_pDoc.get();
    pDlg->m_pDicomFile = pFile.get();
    pDlg->m_pBuiltDir = std::move(pDir);
    pDlg->m_strPath = strFolder;
    pDlg->m_fnLoadSeries = [this](CDicomDir* pDir, CDicomDirSeries* pRecord, CDicomSeries* pSeries, int j)
    { LoadSeriesNow(pDir, pRecord, pSeries, j); };
    pDlg->DoModal();
    CWaitCursor wait;
    pDlg.reset();
}

void CKelmoDicomApp::OnOpenCDRom()
{
    if (AreSeriesThreadsRunning()) return;
    MCDlgOpenCDRom dlg;
    PumpMessages();
    CString strRoot;
    if (dlg.m_nDrives == 0)
    {
        AfxMessageBox(CString(CLocale::LoadText(u"A CD/DVD drive was not found, or the drive is empty")),
                      MB_ICONERROR);
        return;
    }
    if (dlg.m_nDrives == 1)
        strRoot = dlg.m_szDrives[0];
    else
    {
        if (dlg.DoModal() != IDOK || dlg.m_nSelected < 0 || dlg.m_nSelected >= dlg.m_nDrives) return;
        strRoot = dlg.m_szDrives[size_t(dlg.m_nSelected)];
    }
    // Discs written elsewhere may show the name in lower case, as some mount options give it.
    const QDir root(ToQString(strRoot));
    const QStringList names = root.entryList({QStringLiteral("DICOMDIR")}, QDir::Files | QDir::CaseSensitive);
    const QStringList anyCase = root.entryList({QStringLiteral("DICOMDIR")}, QDir::Files);
    const QString name = !names.isEmpty() ? names.first() : !anyCase.isEmpty() ? anyCase.first() : QString();
    if (name.isEmpty())
    {
        AfxMessageBox(CString(CLocale::LoadText(u"The CD/DVD does not contain a DICOMDIR file")),
                      MB_ICONERROR);
        return;
    }
    OpenDicomDir(FromQString(root.filePath(name)));
}

void CKelmoDicomApp::LoadSeriesNow(CDicomDir* pDir, CDicomDirSeries* pRecord, CDicomSeries* pSeries,
                                   int nPosition)
{
    // Adding a series makes it the active one only when there was none: the first series of an empty
    // document goes into the series view, later ones when the user has the series loaded automatically.
    const bool bShow =
        m_pDoc->GetActiveSeries() == pSeries || (g_pUserOptions && g_pUserOptions->m_bAutoLoadSeries);
    // The worker's own procedure, run here to its end; nothing waits between files.
    SeriesLoadThread load(pDir, pRecord, pSeries, nPosition);
    load.bOnUserThread = true;
    LoadSeriesThreadProc(&load);
    load.Finish();
    // Dropped once loaded, so that its tile is sized to its frames.
    if (CDicomSeriesView* pSeriesView = bShow ? GetSeriesView() : nullptr)
        pSeriesView->DropSeries(pSeries, false);
    if (m_pDoc->GetActiveSeries())
        for (CDicomDocView* pView : m_pDoc->GetViews())
            pView->OnSeriesChanged(true);
    m_pDoc->ShowActiveFrame();
    PumpMessages();
    if (m_pDoc->m_fnUpdateSeriesStatus) m_pDoc->m_fnUpdateSeriesStatus(true);
}

void CKelmoDicomApp::OnMainFrameClose()
{
    m_bQuitRequested = true;
    for (auto& pLoad : g_vSeriesThreads)
        pLoad->bKeepGoing = false;
    if (m_pFrame && m_pFrame->GetWidget()) m_pFrame->GetWidget()->hide();
    if (m_fnQuit) m_fnQuit();
}

void CKelmoDicomApp::ApplyLayoutDirection()
{
    // Windows and dialogs follow the reading direction; the image views draw their frames and corner
    // texts unmirrored, where the views of every language put them.
    QGuiApplication::setLayoutDirection(CLocale::IsRightToLeft(CLocale::m_currentLC) ? Qt::RightToLeft
                                                                                     : Qt::LeftToRight);
    // Qt's own dialogs (files, printing, message box buttons) speak the same language.
    // Their mnemonics follow the rule of the program's own: never inside a word of a joining, complex
    // or CJK script (Qt's Arabic "أل&غِ" splits Cancel), where "(&C)" after the text takes the key.
    QtTranslations::Use(QLatin1String(CLocale::LanguageCode(CLocale::m_currentLC)),
                        [](const QString& source, const QString& translation)
                        {
                            if (CMenuMnemonics::Find(source.toStdU16String()) < 0) return translation;
                            std::vector<std::u16string> text{translation.toStdU16String()};
                            CMenuMnemonics::Assign(text, {source.toStdU16String()});
                            return QString::fromStdU16String(text[0]);
                        });
}

void CKelmoDicomApp::SetInterfaceLanguage(int lc)
{
    if (lc < 0 || lc >= CLocale::LocaleCount) return;
    CLocale::SetCurrentLocale(lc);
    WriteProfileInt(kSettings, u"Interface Language", lc);
    ApplyLayoutDirection();
    if (m_pFrame)
    {
        m_pFrame->LoadMenus();
        m_pFrame->OnLanguageChanged();
    }
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
}

void CKelmoDicomApp::SetOneSeriesPerUSFile(bool bOn)
{
    CDicomDir::m_bOneSeriesPerUSFile = bOn;
    WriteProfileInt(kSettings, u"Create one series per US file", bOn ? 1 : 0);
}

void CKelmoDicomApp::SetOneSeriesPerMGFile(bool bOn)
{
    CDicomDir::m_bOneSeriesPerMGFile = bOn;
    WriteProfileInt(kSettings, u"Create one series per MG file", bOn ? 1 : 0);
}

void CKelmoDicomApp::ToggleSwitch(bool& bSwitch, const char16_t* settingsName)
{
    bSwitch = !bSwitch;
    if (settingsName) WriteProfileInt(kSettings, settingsName, bSwitch ? 1 : 0);
    if (!m_pDoc) return;
    // The ruler strips change the tiles' image areas; the other switches only what is drawn.
    if (m_pFrame && m_pFrame->GetTabView() && m_pFrame->GetTabView()->GetImageView())
        m_pFrame->GetTabView()->GetImageView()->RecalcLayout(false);
    if (&bSwitch == &g_DisplaySwitches.bShowOverlays) m_pDoc->ReleaseFrameBitmaps();
    m_pDoc->RedrawImageViews(false);
}

void CKelmoDicomApp::MapCommands()
{
    struct Switch
    {
        UINT id;
        bool* pSwitch;
        const char16_t* settingsName;
    };
    const Switch switches[] = {
        {ID_SHOW_ANNOTATIONS, &g_DisplaySwitches.bShowAnnotations, nullptr},
        {ID_SHOW_TEXTS_AND_ARROWS, &g_DisplaySwitches.bShowTextsAndArrows, nullptr},
        {ID_SHOW_MEASUREMENTS, &g_DisplaySwitches.bShowMeasurements, nullptr},
        {ID_SHOW_OVERLAYS, &g_DisplaySwitches.bShowOverlays, nullptr},
        {ID_SHOW_RULERS, &g_DisplaySwitches.bShowRulers, u"Show Ruler"},
        {ID_SHOW_HORIZONTAL_GRID, &g_DisplaySwitches.bShowHorizontalGrid, u"Show Horizontal Grid"},
        {ID_SHOW_VERTICAL_GRID, &g_DisplaySwitches.bShowVerticalGrid, u"Show Vertical Grid"}};
    for (const Switch& s : switches)
    {
        MapCommand(s.id, [this, s] { ToggleSwitch(*s.pSwitch, s.settingsName); });
        MapUpdateCommandUI(s.id, [s](CCmdUI* pUI) { pUI->SetCheck(*s.pSwitch ? 1 : 0); });
    }
    for (const auto& [id, tool] : kToolCommands)
    {
        const UINT nID = id;
        const int nTool = tool;
        MapCommand(nID,
                   [this, nID, nTool]
                   {
                       g_nMouseTool = nTool;
                       if (nID == 32835 || nID == 33599) g_DisplaySwitches.bShowROIs = true;
                       if (nID == 32817 || nID == 32818 || nID == 33734 || nID == 33735 || nID == 33573)
                           g_DisplaySwitches.bShowMeasurements = true;
                       if (nID == 32819 || nID == 32820) g_DisplaySwitches.bShowTextsAndArrows = true;
                       if (m_pDoc) m_pDoc->OnMouseToolChanged();
                       if (m_pFrame) m_pFrame->OnMouseToolChanged();
                   });
        MapUpdateCommandUI(nID, [nTool](CCmdUI* pUI) { pUI->SetCheck(g_nMouseTool == nTool ? 1 : 0); });
    }
    MapCommand(ID_MOUSE_OPTIONS, [this] { OnMouseOptions(); });
    MapCommand(ID_DEFAULT_ANNOTATIONS, [this] { OnDefaultAnnotations(); });
    MapCommand(ID_ANNOTATION_FONT_SETUP, [this] { OnAnnotationFontSetup(); });
    MapCommand(ID_OTHER_OPTIONS, [this] { OnOtherOptions(); });
    MapCommand(ID_OPEN_STUDY, [this] { OnOpenStudy(); });
    MapUpdateCommandUI(ID_OPEN_STUDY, [this](CCmdUI* pUI) { pUI->Enable(!AreSeriesThreadsRunning()); });
    MapCommand(ID_OPEN_CD_DVD, [this] { OnOpenCDRom(); });
    MapUpdateCommandUI(ID_OPEN_CD_DVD, [this](CCmdUI* pUI) { pUI->Enable(!AreSeriesThreadsRunning()); });
    MapCommandRange(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST,
                    [this](UINT id) { SetInterfaceLanguage(static_cast<int>(id - ID_LANGUAGE_FIRST)); });
    MapUpdateCommandUIRange(
        ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST,
        [](CCmdUI* pUI)
        { pUI->SetCheck(static_cast<int>(pUI->m_nID - ID_LANGUAGE_FIRST) == CLocale::m_currentLC ? 1 : 0); });
}

void CKelmoDicomApp::OnDefaultAnnotations()
{
    CDlgDefaultAnnotations dlg;
    // "Tag List..." picks in the dictionary browser.
    dlg.m_fnChooseTag = [](int& nGroup, int& nElement, CWnd*)
    {
        MCDlgTagDictionary browser;
        browser.m_nGroup = nGroup;
        browser.m_nElement = nElement;
        if (browser.DoModal() != IDOK) return false;
        nGroup = browser.m_nGroup;
        nElement = browser.m_nElement;
        return true;
    };
    dlg.DoModal();
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
}

void CKelmoDicomApp::OnAnnotationFontSetup()
{
    CDlgAnnotationFontSetup dlg;
    if (dlg.DoModal() == IDOK) PublishOptions();
    if (!m_pDoc) return;
    m_pDoc->ReleaseFrameBitmaps();
    m_pDoc->RedrawImageViews(false);
}

void CKelmoDicomApp::OnOtherOptions()
{
    CDlgOtherOptions dlg;
    if (dlg.DoModal() != IDOK) return;
    PublishOptions();
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
}

void CKelmoDicomApp::PublishOptions()
{
    m_options.Publish();
    g_DisplaySwitches.clrOverlay = m_options.m_clrOverlay;
    g_DisplaySwitches.clrROI = m_options.m_clrROI;
    g_DisplaySwitches.clrCobbAngle = m_options.m_clrCobbAngle;
    g_DisplaySwitches.clrPolyline = m_options.m_clrPolyline;
    g_DisplaySwitches.bDrawShapeCenter = m_options.m_bDrawShapeCenter != FALSE;
}

void CKelmoDicomApp::OnMouseOptions()
{
    MCDlgMouseOptions dlg(GetMainWnd());
    dlg.m_nHelpContext = 0x181BA;
    dlg.Load(m_options);
    // The options reach the profile with the others when the program ends.
    if (dlg.DoModal() == IDOK) dlg.Store(m_options);
}

CDicomSeriesView* CKelmoDicomApp::GetSeriesView() const
{
    CKelmoDicomView* pTabs = m_pFrame ? m_pFrame->GetTabView() : nullptr;
    return pTabs ? pTabs->GetSeriesView() : nullptr;
}

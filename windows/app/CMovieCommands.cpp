#include "CMovieCommands.h"

#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CDlgWaitProgress.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CMessagePump.h"
#include "CWaitCursor.h"
#include "COverwriteQuestion.h"
#include "CommandIds.h"
#include "MCDlgSelectVideoAnnotations.h"
#include "MovieFrameLoop.h"
#include "MpegStreamFile.h"
#include "NewGuidString.h"
#include "QtConvert.h"
#include "RemoveFileExtension.h"
#include "ShellFolders.h"
#include "ShellOpen.h"
#include "WinServices.h"

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

std::function<void(CDlgWaitProgress&)> CMovieCommands::s_fnProgressShown;

namespace
{
CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

// The folder the last movie went to, offered first for the next.
CString& LastMovieFolder()
{
    static CString folder;
    return folder;
}

bool CanPlay(CDicomDoc& doc)
{
    if (CKelmoDicomApp* pApp = GetKelmoApp(); pApp && pApp->AreSeriesThreadsRunning()) return false;
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pFile = pSeries ? pSeries->GetDicomFile() : nullptr;
    return pFile && (pSeries->GetFrameCount() >= 2 || pFile->IsMPEG());
}

void ReportNotCreated(const CString& detail)
{
    CString text = Text(u"The movie file could not be created");
    if (!detail.IsEmpty()) text += CString(u"\n\n") + detail;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// The fragments of an MPEG data set's pixel data, the offset table left out.
std::vector<std::span<const uint8_t>> MpegFragments(CDicomFile& file)
{
    std::vector<std::span<const uint8_t>> fragments;
    CDicomTag* pixels = file.GetTag(0x7FE0, 0x0010);
    if (!pixels || pixels->GetSQTagCount() < 2) return fragments;
    const auto& items = pixels->GetSQSubTag();
    for (size_t i = 1; i < items.size(); ++i)
    {
        const CDicomTag* item = items[i];
        if (!item || item->IsUndefinedLength()) return {};
        const unsigned int size = item->GetDataSize();
        if (size && !item->GetData()) return {};
        fragments.emplace_back(item->GetData(), size);
    }
    return fragments;
}

// The name a movie is written under before it takes the place chosen: a hidden fresh name beside it,
// so an incomplete movie never stands at that place nor replaces what is there.
std::string PartialMoviePath(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const size_t dot = target.rfind('.');
    const std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                ? target.substr(dot)
                                : std::string();
    return folder + "." + NewGuidString().ToUtf8() + ext;
}

// Puts the written movie at its place, with the mode a new file of the user gets.
bool PlaceMovie(const std::string& partial, const std::string& target)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(partial.c_str(), 0666 & ~mask);
    if (::rename(partial.c_str(), target.c_str()) == 0) return true;
    ::unlink(partial.c_str());
    return false;
}

// The stream of an MPEG data set into the file at path; false after reporting why not.
bool WriteMpegMovie(CDicomFile& file, const std::string& target)
{
    const auto fragments = MpegFragments(file);
    const std::string path = PartialMoviePath(target);
    MpegStreamFile::Result result = MpegStreamFile::Write(fragments, path);
    if (result == MpegStreamFile::Result::Written && !PlaceMovie(path, target))
        result = MpegStreamFile::Result::WriteFailed;
    switch (result)
    {
    case MpegStreamFile::Result::Written:
        return true;
    case MpegStreamFile::Result::NoStream:
    case MpegStreamFile::Result::NoStartCode:
        AfxMessageBox(Text(u"The file does not hold a valid MPEG stream"), MB_OK | MB_ICONERROR);
        return false;
    case MpegStreamFile::Result::CreateFailed:
    case MpegStreamFile::Result::WriteFailed:
        break;
    }
    ReportNotCreated(CString::FromUtf8(target));
    return false;
}

// The frames that could not be rendered, 1-based, for the warning after the movie.
CString FrameList(const std::vector<unsigned long>& frames)
{
    CString list;
    for (size_t i = 0; i < frames.size() && i < 20; ++i)
    {
        CString number;
        number.Format(u"%lu", frames[i] + 1);
        list += (i ? CString(u", ") : CString()) + number;
    }
    if (frames.size() > 20) list += CString(u", ...");
    return list;
}

// The series as a WMV movie at path, written behind the progress window; false after reporting why not.
bool WriteWmvMovie(CDicomSeries& series, const MovieChoices& choices, const std::string& target)
{
    CWaitCursor wait;
    CWnd* pMain = AfxGetMainWnd();
    // The workers read the series and build its frames' bitmaps: nothing may paint, close or change a
    // series meanwhile. The progress window takes no input (it registered as busy) and the main window
    // does not paint until the movie is done.
    QWidget* pMainWidget = pMain ? pMain->GetWidget() : nullptr;
    const bool bUpdates = pMainWidget && pMainWidget->updatesEnabled();
    if (bUpdates) pMainWidget->setUpdatesEnabled(false);
    CDlgWaitProgress progress;
    const bool bProgress = progress.Create(1005, pMain) != FALSE;
    const int nFrames = int(series.GetFrameCount());
    if (bProgress)
    {
        progress.m_progress.SetRange32(0, nFrames);
        progress.SetTitle(Text(u"Creating Movie File"));
        progress.m_nStep = 0;
        progress.m_nCount = nFrames;
        progress.m_strFormat = CString(u"Step 1: Create frame %d from %d\r\nAvailable memory: %.2f MB");
        progress.ShowWindow(SW_SHOW);
        progress.SetTimer(1, 100);
    }
    if (bProgress && CMovieCommands::s_fnProgressShown) CMovieCommands::s_fnProgressShown(progress);
    std::atomic<int> step{0};
    const auto turn = [&]
    {
        CMessagePump::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const std::string path = PartialMoviePath(target);
    MovieFileResult result =
        CreateMovieFile(choices, &series, path, bProgress ? &progress.m_nStep : &step, turn);
    if (result.status == MovieFileResult::Status::Written && !PlaceMovie(path, target))
    {
        result.status = MovieFileResult::Status::WriteFailed;
        result.strError = target;
    }
    if (bUpdates) pMainWidget->setUpdatesEnabled(true);
    if (bProgress)
    {
        progress.KillTimer(1);
        progress.DestroyWindow();
    }

    switch (result.status)
    {
    case MovieFileResult::Status::Written:
        break;
    case MovieFileResult::Status::NothingToWrite:
        AfxMessageBox(Text(u"The movie could not be created: the first frame could not be rendered"),
                      MB_OK | MB_ICONERROR);
        return false;
    case MovieFileResult::Status::SetupFailed:
    case MovieFileResult::Status::WriteFailed:
        ReportNotCreated(CString::FromUtf8(result.strError));
        return false;
    }
    if (!result.vNotRendered.empty())
        AfxMessageBox(Text(u"These frames could not be rendered; the movie shows the frame before each:") +
                          CString(u"\n") + FrameList(result.vNotRendered),
                      MB_OK | MB_ICONWARNING);
    return true;
}

// The movie in the desktop's player; the user learns where the movie lies either way: that it is being
// opened, or why no player started.
void OpenMovie(const std::string& path)
{
    const int nResult = CShellOpen::Opener().Open(CString::FromUtf8(path));
    if (nResult > 32)
    {
        AfxMessageBox(
            FromQString(ToQString(Text(u"The movie was written to:\n%1\n\nIt is being opened in the "
                                       u"movie player."))
                            .arg(QString::fromStdString(path))),
            MB_OK | MB_ICONINFORMATION);
        return;
    }
    CString text = Text(u"The file is saved in the folder:\n") + CString::FromUtf8(path);
    const CString reason = CMovieCommands::OpenFailureReason(nResult);
    if (!reason.IsEmpty()) text += CString(u"\n\n") + reason;
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// Where the user wants the movie, proposed beside the series' file under its name; false on Cancel or
// when an existing file there is to be kept.
bool ChooseMoviePath(CDicomFile& file, bool bMpeg, std::string& target)
{
    const CString ext(bMpeg ? u".mpg" : u".wmv");
    CString path = RemoveFileExtension(CString::FromUtf8(file.GetPathFileName().GetString()));
    CString folder = LastMovieFolder();
    if (const int nSlash = path.ReverseFind(u'/'); nSlash >= 0)
    {
        if (folder.IsEmpty()) folder = path.Left(nSlash);
        path = path.Mid(nSlash + 1);
    }
    if (path.IsEmpty()) path = CString(u"Movie");
    if (folder.IsEmpty()) GetDesktopFolder(folder);
    path += ext;
    // The list has no translation-table entry: it is shown as written.
    const CString filter(bMpeg ? u"MPEG Files (*.mpg)|*.mpg||" : u"Windows Media Files (*.wmv)|*.wmv||");
    if (CWinServices::FileDialogs().ChooseFile(AfxGetMainWnd(), false, folder, filter, path) != IDOK ||
        path.IsEmpty())
        return false;
    if (const int nSlash = path.ReverseFind(u'/'); nSlash > 0) LastMovieFolder() = path.Left(nSlash);
    if (path.Right(4).CompareNoCase(ext) != 0) path += ext;
    COverwriteQuestion question;
    if (!question.MayWrite(path)) return false;
    target = path.ToUtf8();
    return true;
}
} // namespace

void CMovieCommands::Map(CDicomDoc& doc)
{
    CDicomDoc* pDoc = &doc;
    doc.MapCommand(ID_EXTERNAL_MOVIE_PLAYER, [pDoc] { OnExternalMoviePlayer(*pDoc); });
    doc.MapUpdateCommandUI(ID_EXTERNAL_MOVIE_PLAYER, [pDoc](CCmdUI* pUI) { pUI->Enable(CanPlay(*pDoc)); });
}

CString CMovieCommands::OpenFailureReason(int nResult)
{
    // The shell's reasons, kept in the translation tables without their closing full stop.
    static const std::map<int, const char16_t*> reasons = {
        {0, u"The operating system is out of memory or resources"},
        {2, u"The specified file was not found"},
        {3, u"The specified path was not found"},
        {5, u"The operating system denied access to the specified file"},
        {8, u"There was not enough memory to complete the operation"},
        {11, u"The .exe file is invalid (non-Win32\u00AE .exe or error in .exe image)"},
        {26, u"A sharing violation occurred"},
        {27, u"The file name association is incomplete or invalid"},
        {28, u"The DDE transaction could not be completed because \r\nthe request timed out"},
        {29, u"The DDE transaction failed"},
        {30, u"The DDE transaction could not be completed because other \r\nDDE transactions were being "
             u"processed"},
        {31, u"There is no application associated with the given \r\nfile name extension"},
        {32, u"The specified dynamic-link library was not found"},
    };
    const auto it = reasons.find(nResult);
    return it == reasons.end() ? CString() : Text(it->second) + CString(u".");
}

void CMovieCommands::OnExternalMoviePlayer(CDicomDoc& doc)
{
    if (!CanPlay(doc)) return;
    CDicomSeries* pSeries = doc.GetActiveSeries();
    CDicomFile* pFile = pSeries->GetDicomFile();
    const bool bMpeg = pFile->IsMPEG();

    // Every request asks again for the layers and the place: a movie of the same series may be wanted
    // with other layers, or beside another copy.
    MovieChoices choices;
    if (!bMpeg)
    {
        MCDlgSelectVideoAnnotations dlg;
        std::copy(std::begin(g_bDrawVideoLayers), std::end(g_bDrawVideoLayers), dlg.m_bDrawLayers);
        dlg.m_nBitRate = 2;
        if (dlg.DoModal() != IDOK) return;
        std::copy(std::begin(dlg.m_bDrawLayers), std::end(dlg.m_bDrawLayers), choices.layers);
        choices.nBitRate = uint32_t(MCDlgSelectVideoAnnotations::GetBitRate(dlg.m_nBitRate));
    }

    std::string path;
    if (!ChooseMoviePath(*pFile, bMpeg, path)) return;
    const bool bWritten = bMpeg ? WriteMpegMovie(*pFile, path) : WriteWmvMovie(*pSeries, choices, path);
    if (bWritten) OpenMovie(path);
}

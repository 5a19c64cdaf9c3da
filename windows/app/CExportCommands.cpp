#include "CExportCommands.h"

#include "CDicomDirWriteReport.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "COverwriteQuestion.h"
#include "CUserOptions.h"
#include "CWaitCursor.h"
#include "CommandIds.h"
#include "ExportToHtml.h"
#include "FileSetCopyNames.h"
#include "FrameComposition.h"
#include "GfxClipboard.h"
#include "HtmlReportPage.h"
#include "ImageEncoders.h"
#include "QtConvert.h"
#include "MCDlgSelectAnnotations.h"
#include "RemoveFileExtension.h"
#include "ShellFolders.h"
#include "WinServices.h"
#include "WriteFolderDicomDir.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <set>

namespace
{
CString Text(const char16_t* key)
{
    return CString(CLocale::LoadText(key));
}

bool CanExport(CDicomDoc& doc)
{
    if (CKelmoDicomApp* pApp = GetKelmoApp(); pApp && pApp->AreSeriesThreadsRunning()) return false;
    CDicomSeries* pSeries = doc.GetActiveSeries();
    return pSeries && pSeries->GetDicomFileCount() > 0;
}

// The folder the last export went to, for the next folder question of this run.
CString& LastFolder()
{
    static CString folder;
    return folder;
}

// A folder chosen by the user, with a trailing '/'; false on Cancel.
bool ChooseFolder(CString& strFolder)
{
    CString folder = LastFolder();
    if (folder.IsEmpty()) GetDesktopFolder(folder);
    if (CWinServices::FileDialogs().ChooseFolder(AfxGetMainWnd(), Text(u"Select Folder"), folder) != IDOK ||
        folder.IsEmpty())
        return false;
    LastFolder() = folder;
    if (folder[folder.GetLength() - 1] != u'/') folder += u'/';
    strFolder = folder;
    return true;
}

// The active series when it has an active frame to compose.
CDicomSeries* ActiveFrameSeries(CDicomDoc& doc, unsigned long& nFrame)
{
    CDicomSeries* pSeries = doc.GetActiveSeries();
    if (!pSeries || pSeries->GetActiveFrame() < 0) return nullptr;
    nFrame = static_cast<unsigned long>(pSeries->GetActiveFrame());
    return pSeries->GetFrame(nFrame) ? pSeries : nullptr;
}

bool CanExportFrames(CDicomDoc& doc)
{
    unsigned long nFrame = 0;
    return CanExport(doc) && ActiveFrameSeries(doc, nFrame);
}

// The layers of the pictures, asked with the last choice of this run; false on Cancel.
struct Layers
{
    int v[kDrawLayerCount] = {};
};

bool ChooseLayers(Layers& layers)
{
    MCDlgSelectAnnotations dlg;
    std::copy(std::begin(g_bDrawLayers), std::end(g_bDrawLayers), dlg.m_bDrawLayers);
    if (dlg.DoModal() != IDOK) return false;
    std::copy(std::begin(dlg.m_bDrawLayers), std::end(dlg.m_bDrawLayers), layers.v);
    return true;
}

std::unique_ptr<GfxBitmap> Compose(CDicomSeries* pSeries, unsigned long nFrame, const Layers& layers)
{
    // Pictures keep the frame's size where its texts fit at a readable size; a small image is composed
    // larger, so that every text stays whole.
    return CreateAnnotatedImage(pSeries, nFrame, layers.v[0], layers.v[1], layers.v[2], layers.v[3],
                                layers.v[4],
                                layers.v[0] ? PictureOutput(pSeries, nFrame, ReadableTextPixels())
                                            : AnnotatedOutput{1.0, ReadableTextPixels()});
}

// The picture formats: MIME type of the encoder, extension the exports give, JPEG at quality 100.
struct PictureFormat
{
    const char16_t* mime;
    const char16_t* ext;
};

PictureFormat FormatOf(CExportCommands::ImageFormat format)
{
    switch (format)
    {
    case CExportCommands::ImageFormat::Tiff:
        return {u"image/tiff", u".tif"};
    case CExportCommands::ImageFormat::Png:
        return {u"image/png", u".png"};
    case CExportCommands::ImageFormat::Bitmap:
        return {u"image/bmp", u".bmp"};
    case CExportCommands::ImageFormat::Jpeg:
        break;
    }
    return {u"image/jpeg", u".jpg"};
}

int QualityOf(const ImageEncoderId& encoder)
{
    return std::string_view(encoder.pszMimeType) == "image/jpeg" ? 100 : -1;
}

// The encoder of a format, or a message when this system cannot write it (before anything is asked).
bool FindEncoder(const char16_t* mime, ImageEncoderId& encoder)
{
    if (FindImageEncoder(mime, &encoder) >= 0) return true;
    AfxMessageBox(Text(u"The file could not be created") + CString(u"\n") + CString(mime),
                  MB_OK | MB_ICONERROR);
    return false;
}

// The visible frames of a series grouped by their file, files in the order their first frame shows.
struct FileFrames
{
    CDicomFile* pFile = nullptr;
    std::vector<unsigned long> vFrames;
};

std::vector<FileFrames> FramesByFile(CDicomSeries& series, const CDicomFile* pOnly)
{
    std::vector<FileFrames> vGroups;
    for (unsigned long n = 0; n < series.GetFrameCount(); ++n)
    {
        CDicomFrame* pFrame = series.GetFrame(n);
        CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
        if (!pFile || (pOnly && pFile != pOnly)) continue;
        // A file's frames usually follow each other: look at the last group first.
        auto it = !vGroups.empty() && vGroups.back().pFile == pFile
                      ? vGroups.end() - 1
                      : std::find_if(vGroups.begin(), vGroups.end(),
                                     [pFile](const FileFrames& g) { return g.pFile == pFile; });
        if (it == vGroups.end()) it = vGroups.insert(vGroups.end(), FileFrames{pFile, {}});
        it->vFrames.push_back(n);
    }
    return vGroups;
}

// The base name of the pictures and pages made from a file: its name without the extension, "File0001"
// style when that could leave the folder, with "_2", "_3" ... when another file of the same command
// already took it.
CString BaseName(const CDicomFile& file, size_t nIndex, std::set<std::u16string>& used)
{
    CString name = RemoveFileExtension(CString::FromUtf8(file.GetPathFileName().GetString()));
    if (!HtmlReportPage::IsValidBaseName(name))
        name.Format(u"File%04lu", static_cast<unsigned long>(nIndex + 1));
    std::u16string candidate = name.str();
    for (int k = 2; used.count(candidate); ++k)
        candidate = name.str() + u"_" + CString::FromUtf8(std::to_string(k)).str();
    used.insert(candidate);
    return CString(candidate);
}

// What a command that writes files into the folder it asked for keeps while it writes: the wait cursor,
// the one overwrite question, the names taken so far and the files that could not be written.
struct FolderWrite
{
    CWaitCursor wait;
    COverwriteQuestion question;
    std::set<std::u16string> used;
    std::vector<CString> vFailed;
};

CString FailureText(const std::vector<CString>& vFailed)
{
    CString text = Text(u"The file could not be created");
    for (size_t i = 0; i < vFailed.size() && i < 10; ++i)
        text += CString(u"\n") + vFailed[i];
    if (vFailed.size() > 10) text += CString(u"\n...");
    return text;
}

void ReportFailures(const std::vector<CString>& vFailed)
{
    if (vFailed.empty()) return;
    AfxMessageBox(FailureText(vFailed), MB_OK | MB_ICONERROR);
}

// The end of a command that wrote into a folder: how many files it wrote and where, after the files
// that could not be written, in one message. Nothing written says only what failed, if anything (every
// file may have been kept at the overwrite question).
void ReportWritten(const char16_t* key, size_t nWritten, const CString& folder,
                   const std::vector<CString>& vFailed)
{
    if (nWritten == 0)
    {
        ReportFailures(vFailed);
        return;
    }
    const CString written = FromQString(ToQString(Text(key)).arg(nWritten).arg(ToQString(folder)));
    if (vFailed.empty())
        AfxMessageBox(written, MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(FailureText(vFailed) + CString(u"\n\n") + written, MB_OK | MB_ICONERROR);
}
} // namespace

void CExportCommands::Map(CDicomDoc& doc)
{
    CDicomDoc* pDoc = &doc;
    const struct
    {
        UINT id;
        CopyScope scope;
    } copies[] = {{ID_COPY_FILE_TO_FOLDER, CopyScope::File},
                  {ID_COPY_SERIES_TO_FOLDER, CopyScope::Series},
                  {ID_COPY_STUDY_TO_FOLDER, CopyScope::Study},
                  {ID_COPY_ALL_SERIES_TO_FOLDER, CopyScope::AllSeries}};
    for (const auto& c : copies)
    {
        doc.MapCommand(c.id, [pDoc, scope = c.scope]() { CopyToFolder(*pDoc, scope); });
        doc.MapUpdateCommandUI(c.id, [pDoc](CCmdUI* pUI) { pUI->Enable(CanExport(*pDoc)); });
    }

    std::vector<std::pair<UINT, std::function<void()>>> pictures = {
        {ID_COPY_ANNOTATED_IMAGE, [pDoc]() { CopyAnnotatedImage(*pDoc); }},
        {ID_SAVE_AS_IMAGE, [pDoc]() { SaveAsImage(*pDoc); }},
        {ID_DICOM_TO_HTML, [pDoc]() { ExportHtml(*pDoc, false); }},
        {ID_DICOM_TO_HTML_2, [pDoc]() { ExportHtml(*pDoc, false); }},
        {ID_SERIES_TO_HTML, [pDoc]() { ExportHtml(*pDoc, true); }},
        {ID_SERIES_TO_HTML_2, [pDoc]() { ExportHtml(*pDoc, true); }},
    };
    const struct
    {
        UINT id, id2;
        ImageFormat format;
    } frames[] = {{ID_FRAMES_TO_JPEG, ID_FRAMES_TO_JPEG_2, ImageFormat::Jpeg},
                  {ID_FRAMES_TO_TIFF, ID_FRAMES_TO_TIFF_2, ImageFormat::Tiff},
                  {ID_FRAMES_TO_PNG, ID_FRAMES_TO_PNG_2, ImageFormat::Png},
                  {ID_FRAMES_TO_BITMAP, ID_FRAMES_TO_BITMAP_2, ImageFormat::Bitmap}};
    for (const auto& f : frames)
        for (UINT id : {f.id, f.id2})
            pictures.emplace_back(id, [pDoc, format = f.format]() { ExportFrames(*pDoc, format); });
    for (auto& [id, run] : pictures)
    {
        doc.MapCommand(id, std::move(run));
        doc.MapUpdateCommandUI(id, [pDoc](CCmdUI* pUI) { pUI->Enable(CanExportFrames(*pDoc)); });
    }
}

std::vector<CDicomSeries*> CExportCommands::SeriesOf(CDicomDoc& doc, CopyScope scope)
{
    CDicomSeries* pActive = doc.GetActiveSeries();
    if (!pActive) return {};
    if (scope == CopyScope::File || scope == CopyScope::Series) return {pActive};
    std::vector<CDicomSeries*> vSeries;
    for (int i = 0; i < doc.GetSeriesCount(); ++i)
    {
        CDicomSeries* pSeries = doc.GetSeries(i);
        if (!pSeries || pSeries->GetDicomFileCount() == 0) continue;
        if (scope == CopyScope::AllSeries || pSeries == pActive || pSeries->IsTheSameStudy(*pActive))
            vSeries.push_back(pSeries);
    }
    return vSeries;
}

void CExportCommands::CopyToFolder(CDicomDoc& doc, CopyScope scope)
{
    const std::vector<CDicomSeries*> vSeries = SeriesOf(doc, scope);
    if (vSeries.empty()) return;
    // The one file of the active frame, or every file of each series.
    std::vector<std::pair<CDicomSeries*, unsigned long>> vFiles;
    if (scope == CopyScope::File)
    {
        CDicomSeries* pSeries = vSeries.front();
        CDicomFile* pActive = pSeries->GetDicomFileFromFrame(
            static_cast<unsigned long>(std::max(pSeries->GetActiveFrame(), 0)));
        for (unsigned long p = 0; p < pSeries->GetDicomFileCount(); ++p)
            if (pActive && pSeries->GetDicomFile(p) == pActive) vFiles.emplace_back(pSeries, p);
    }
    else
        for (CDicomSeries* pSeries : vSeries)
            for (unsigned long p = 0; p < pSeries->GetDicomFileCount(); ++p)
                if (pSeries->GetDicomFile(p)) vFiles.emplace_back(pSeries, p);
    if (vFiles.empty()) return;

    CString folder;
    if (!ChooseFolder(folder)) return;

    FolderWrite out;
    // Names a DICOMDIR may list: FILE0001 on, an earlier copy of the same instance replaced, nothing
    // else in the folder written over.
    FileSetCopyNames names(CStringA(folder.ToUtf8().c_str()));
    size_t nWritten = 0;
    for (const auto& [pSeries, p] : vFiles)
    {
        const CString path =
            folder +
            CString::FromUtf8(names.NameFor(pSeries->GetDicomFile(p)->GetSOPInstanceUID()).GetString());
        if (!out.question.MayWrite(path)) continue;
        // The series writes the file as the frames now show it; the core replaces a file through a
        // temporary file and a rename.
        if (!pSeries->WriteFile(p, CStringA(path.ToUtf8().c_str())))
            out.vFailed.push_back(path);
        else
            ++nWritten;
    }

    CString strTemplate;
    if (g_pUserOptions && g_pUserOptions->m_bUseSeriesTemplate)
        strTemplate = g_pUserOptions->m_strSeriesTemplateFile;
    if (WriteFolderDicomDir(folder, false, strTemplate) == 0)
        out.vFailed.push_back(folder + CString(u"DICOMDIR"));
    ReportWritten(u"%1 file(s) were copied to the folder:\n%2", nWritten, folder, out.vFailed);
}

void CExportCommands::CopyAnnotatedImage(CDicomDoc& doc)
{
    unsigned long nFrame = 0;
    CDicomSeries* pSeries = ActiveFrameSeries(doc, nFrame);
    Layers layers;
    if (!pSeries || !ChooseLayers(layers)) return;
    std::unique_ptr<GfxBitmap> pBitmap;
    {
        CWaitCursor wait;
        pBitmap = Compose(pSeries, nFrame, layers);
    }
    if (!pBitmap || !GfxClipboard::SetBitmap(*pBitmap))
        AfxMessageBox(Text(u"Clipboard error"), MB_OK | MB_ICONERROR);
}

void CExportCommands::SaveAsImage(CDicomDoc& doc)
{
    unsigned long nFrame = 0;
    CDicomSeries* pSeries = ActiveFrameSeries(doc, nFrame);
    Layers layers;
    if (!pSeries || !ChooseLayers(layers)) return;

    CDicomFile* pFile = pSeries->GetFrame(nFrame)->GetDicomFile();
    CString path =
        pFile ? RemoveFileExtension(CString::FromUtf8(pFile->GetPathFileName().GetString())) : CString();
    if (!HtmlReportPage::IsValidBaseName(path)) path = CString(u"Image");
    path += CString(u".jpg");
    CString folder = LastFolder();
    if (folder.IsEmpty()) GetDesktopFolder(folder);
    // The list has no translation-table entry: it is shown as written.
    const CString filter(u"JPEG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp|TIFF Files (*.tif)|*.tif|"
                         u"PNG Files (*.png)|*.png||");
    if (CWinServices::FileDialogs().ChooseFile(AfxGetMainWnd(), false, folder, filter, path) != IDOK ||
        path.IsEmpty())
        return;
    if (const int nSlash = path.ReverseFind(u'/'); nSlash > 0) LastFolder() = path.Left(nSlash);

    // The format follows the extension the name ends with; a name without a known one becomes a JPEG.
    static constexpr std::pair<std::u16string_view, const char16_t*> kExtensions[] = {
        {u".jpg", u"image/jpeg"}, {u".jpeg", u"image/jpeg"}, {u".bmp", u"image/bmp"},
        {u".tif", u"image/tiff"}, {u".tiff", u"image/tiff"}, {u".png", u"image/png"}};
    std::u16string lower = path.str();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
    const char16_t* mime = nullptr;
    for (const auto& [ext, type] : kExtensions)
        if (lower.size() > ext.size() && lower.ends_with(ext)) mime = type;
    if (!mime)
    {
        path += CString(u".jpg");
        mime = u"image/jpeg";
    }
    ImageEncoderId encoder;
    if (!FindEncoder(mime, encoder)) return;
    COverwriteQuestion question;
    if (!question.MayWrite(path)) return;

    std::unique_ptr<GfxBitmap> pBitmap;
    bool bSaved = false;
    {
        CWaitCursor wait;
        pBitmap = Compose(pSeries, nFrame, layers);
        bSaved = pBitmap && ImageEncoders::Save(*pBitmap, path.ToUtf8(), encoder, QualityOf(encoder));
    }
    if (!bSaved) ReportFailures({path});
}

void CExportCommands::ExportFrames(CDicomDoc& doc, ImageFormat format)
{
    unsigned long nActive = 0;
    CDicomSeries* pSeries = ActiveFrameSeries(doc, nActive);
    Layers layers;
    if (!pSeries || !ChooseLayers(layers)) return;
    const PictureFormat picture = FormatOf(format);
    ImageEncoderId encoder;
    if (!FindEncoder(picture.mime, encoder)) return;
    CString folder;
    if (!ChooseFolder(folder)) return;

    FolderWrite out;
    size_t nWritten = 0;
    const std::vector<FileFrames> vGroups = FramesByFile(*pSeries, nullptr);
    for (size_t f = 0; f < vGroups.size(); ++f)
    {
        const FileFrames& group = vGroups[f];
        const CString base = folder + BaseName(*group.pFile, f, out.used);
        for (size_t k = 0; k < group.vFrames.size(); ++k)
        {
            CString path = base;
            if (group.vFrames.size() > 1)
            {
                CString suffix;
                suffix.Format(u"_%04d", static_cast<int>(k + 1));
                path += suffix;
            }
            path += CString(picture.ext);
            if (!out.question.MayWrite(path)) continue;
            const std::unique_ptr<GfxBitmap> pBitmap = Compose(pSeries, group.vFrames[k], layers);
            if (!pBitmap || !ImageEncoders::Save(*pBitmap, path.ToUtf8(), encoder, QualityOf(encoder)))
                out.vFailed.push_back(path);
            else
                ++nWritten;
        }
    }
    ReportWritten(u"%1 picture(s) were written to the folder:\n%2", nWritten, folder, out.vFailed);
}

void CExportCommands::ExportHtml(CDicomDoc& doc, bool bWholeSeries)
{
    unsigned long nActive = 0;
    CDicomSeries* pSeries = ActiveFrameSeries(doc, nActive);
    if (!pSeries) return;
    // One file's report needs that file; without one there is nothing to report.
    const CDicomFile* pOnly = bWholeSeries ? nullptr : pSeries->GetFrame(nActive)->GetDicomFile();
    if (!bWholeSeries && !pOnly) return;
    Layers layers;
    if (!ChooseLayers(layers)) return;
    CString folder;
    if (!ChooseFolder(folder)) return;

    FolderWrite out;
    size_t nPages = 0;
    const std::vector<FileFrames> vGroups = FramesByFile(*pSeries, pOnly);
    for (size_t f = 0; f < vGroups.size(); ++f)
    {
        const FileFrames& group = vGroups[f];
        const CString base = BaseName(*group.pFile, f, out.used);
        // The page stands for its pictures: one question replaces both.
        if (!out.question.MayWrite(folder + HtmlReportPage::PageName(base))) continue;
        const bool bWritten =
            ExportToHtml(folder, base, group.pFile, group.vFrames.size(),
                         [&](size_t k) { return Compose(pSeries, group.vFrames[k], layers); });
        // ExportToHtml has shown what failed; one message is enough for a whole series.
        if (!bWritten) return;
        ++nPages;
    }
    ReportWritten(u"%1 page(s) were written to the folder:\n%2", nPages, folder, {});
}

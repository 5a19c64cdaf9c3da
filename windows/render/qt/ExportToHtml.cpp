#include "ExportToHtml.h"

#include "CDicomHeader.h"
#include "CLocale.h"
#include "HtmlReportPage.h"
#include "StoredPixelDataHeld.h"
#include "ImageEncoders.h"
#include "Utility.h"
#include "WinServices.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
void ReportNotCreated(const CString& strPath)
{
    AfxMessageBox(CString(CLocale::LoadText(u"The file could not be created")) + CString(u"\n") + strPath,
                  MB_OK | MB_ICONERROR);
}

bool MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st
    {
    };
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The export over pictures that picture(k) hands out one by one (null: left out).
bool Export(const CString& strFolder, const CString& strBaseName, CDicomHeader* pHeader, size_t nCount,
            const std::function<const GfxBitmap*(size_t)>& picture)
{
    if (!pHeader) return false;
    CString folder = strFolder;
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != u'/') folder += u'/';
    const CString pagePath = folder + HtmlReportPage::PageName(strBaseName);
    if (!HtmlReportPage::IsValidBaseName(strBaseName))
    {
        ReportNotCreated(pagePath);
        return false;
    }

    const CString pictureFolder = folder + HtmlReportPage::PictureFolderName(strBaseName);
    const bool bFolder = MakeFolder(pictureFolder.ToUtf8());
    ImageEncoderId jpeg;
    FindImageEncoder(u"image/jpeg", &jpeg);
    // The page refers to every picture even when one fails, as a report of what the file holds; only the
    // first failure is shown, so a full disc does not bring one box per frame.
    bool bOk = true;
    int nPictures = 0;
    for (size_t k = 0; k < nCount; ++k)
    {
        const GfxBitmap* pBitmap = picture(k);
        if (!pBitmap) continue;
        ++nPictures;
        const CString path =
            pictureFolder + CString(u"/") + HtmlReportPage::PictureName(strBaseName, nPictures);
        if (bOk && !bFolder)
            ReportNotCreated(pictureFolder);
        else if (bOk && !ImageEncoders::Save(*pBitmap, path.ToUtf8(), jpeg, 100))
            ReportNotCreated(path);
        else if (bOk)
            continue;
        bOk = false;
    }

    // The page lists every element, the pixel data of a file whose pixels stayed on disc too.
    const StoredPixelDataHeld pixels(pHeader);
    const std::string page = HtmlReportPage::Build(strBaseName, *pHeader, nPictures);
    if (!WriteBinaryFile(CStringA(pagePath.ToUtf8().c_str()), page.data(),
                         static_cast<unsigned long>(page.size())))
    {
        ReportNotCreated(pagePath);
        return false;
    }
    return bOk;
}
} // namespace

bool ExportToHtml(const CString& strFolder, const CString& strBaseName, CDicomHeader* pHeader,
                  const std::vector<GfxBitmap*>& vBitmaps)
{
    return Export(strFolder, strBaseName, pHeader, vBitmaps.size(),
                  [&vBitmaps](size_t k) { return vBitmaps[k]; });
}

bool ExportToHtml(const CString& strFolder, const CString& strBaseName, CDicomHeader* pHeader, size_t nCount,
                  const std::function<std::unique_ptr<GfxBitmap>(size_t)>& render)
{
    std::unique_ptr<GfxBitmap> current;
    return Export(strFolder, strBaseName, pHeader, nCount,
                  [&](size_t k)
                  {
                      current.reset(); // the previous picture is written: free it before making the next
                      current = render(k);
                      return current.get();
                  });
}

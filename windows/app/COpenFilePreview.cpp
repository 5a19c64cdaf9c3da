/*
 * Turns a path into the open dialog's preview: Read tries the picture loader first and DICOM
 * second, and the object it returns owns the parsed file, which RunPreview later lends to a modal
 * dialog.
 */
#include "COpenFilePreview.h"

#include "CDicomFile.h"
#include "CDlgSeriesPreview.h"
#include "CreateThumbnailBitmap.h"
#include "LoadImageFile.h"
#include "MCImage.h"
#include "SeriesPreviewViewers.h"

std::unique_ptr<MCFileDialog::CSelectedFile> COpenFilePreview::Read(const CString& path)
{
    auto preview = std::make_unique<COpenFilePreview>();
    // Pictures go by their extension, as File Open takes them; everything else is tried as DICOM.
    if (std::unique_ptr<MCImage> pImage{LoadImageFile(path)})
    {
        if (!CreateThumbnailBitmap(&preview->m_picture, nullptr, pImage.get(), kPictureSide)) return nullptr;
        return preview;
    }
    auto pFile = std::make_unique<CDicomFile>();
    if (!pFile->ReadFile(CStringA(path.ToUtf8().c_str()), false)) return nullptr;
    // A DICOM file with no frames, or whose first frame gives no image or thumbnail, still yields
    // a preview: GetPicture is then null while IsDicom stays true.
    if (pFile->m_nFrames > 0)
        if (MCImage* pImage = pFile->GetImage(0))
            if (!CreateThumbnailBitmap(&preview->m_picture, pFile.get(), pImage, kPictureSide))
                preview->m_picture.DeleteObject();
    preview->m_pFile = std::move(pFile);
    return preview;
}

void COpenFilePreview::RunPreview(CWnd* pParent)
{
    CDlgSeriesPreview dlg(nullptr, pParent);
    dlg.m_pFile = m_pFile.get();
    AttachElementViewers(dlg);
    dlg.DoModal();
}

// What the shell's open-file dialog shows of the file under selection: a DICOM file, read with the square
// picture of its first frame, or the picture of a JPEG 2000 or TIFF file. The preview of a DICOM file is
// the Series Preview dialog on that file.
#pragma once

#include "CBitmap.h"
#include "MCFileDialog.h"

#include <memory>

class CDicomFile;

class COpenFilePreview : public MCFileDialog::CSelectedFile
{
  public:
    // The side of the picture in the dialog's box.
    static constexpr int kPictureSide = 128;

    // What the dialog holds of the file at path; null when it is neither a DICOM file nor a picture the
    // viewer loads.
    static std::unique_ptr<MCFileDialog::CSelectedFile> Read(const CString& path);

    bool IsDicom() const override { return m_pFile != nullptr; }
    const CBitmap* GetPicture() const override { return m_picture.GetSafeHandle() ? &m_picture : nullptr; }
    // The Series Preview dialog in file mode on the file, with its element viewers.
    void RunPreview(CWnd* pParent) override;
    CDicomFile* GetFile() const { return m_pFile.get(); }

  private:
    std::unique_ptr<CDicomFile> m_pFile;
    CBitmap m_picture;
};

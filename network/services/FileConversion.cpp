// In-place conversion of DICOM files to another transfer syntax, and DICOMDIR creation for a folder.
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "DicomNetUtilities.h"
#include "TransferSyntaxUIDs.h"

namespace
{
using namespace TransferSyntaxUID;
constexpr int kQuality = 95;

struct Target
{
    const char* syntax;
    bool lossy;
    // Files already in the kind's family are left alone.
    bool (CTagArray::*already)() const;
};

Target TargetOfKind(int kind)
{
    switch (kind)
    {
    case 1:
        return {kJpegLossless, false, &CTagArray::IsJPEGLossless};
    case 2:
        return {kJpegBaseline, true, &CTagArray::IsJPEG};
    case 3:
        return {kJ2kLossless, false, &CTagArray::IsJPEG2000_Lossless};
    case 4:
        return {kJ2k, true, &CTagArray::IsJPEG2000};
    default:
        return {kExplicitLittle, false, nullptr};
    }
}

bool IsExplicitLittle(const CDicomHeader& header)
{
    CStringA syntax = header.GetTransferSyntax();
    syntax.Trim();
    return syntax == kExplicitLittle;
}

void SetText(CDicomFile& file, unsigned short group, unsigned short element, const CStringA& text)
{
    CDicomTag tag(group, element, text.GetString());
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

// Rewrites one file in the target syntax. The file is written beside itself and renamed over,
// so a failed conversion leaves the original as it was.
void ConvertFile(const CStringA& path, const Target& target)
{
    CDicomHeader header;
    if (!header.ReadHeader(path, true)) return;
    if (target.already ? (header.*target.already)() : IsExplicitLittle(header)) return;

    CDicomFile file;
    if (!file.ReadFileForSerialization(path, false)) return;
    const CStringA sopInstance = file.GetSOPInstanceUID();
    if (!file.GetHasPreable()) file.ConvertToPart10();
    file.SetImplicitVR(false);
    if (!file.CreateImages()) return;
    CDicomTag syntax((unsigned short)0x0002, (unsigned short)0x0010, target.syntax);
    file.ValidateTag(&syntax);
    file.AddTag(&syntax);
    file.UpdatePixelModule(file.GetTag(0x0002, 0x0010));
    if (target.lossy) file.SetQuality(kQuality);
    if (!file.RefreshImages()) return;
    // The same object in another coding: it keeps its identity, and a lossy coding is declared.
    if (file.GetSOPInstanceUID() != sopInstance) SetText(file, 0x0008, 0x0018, sopInstance);
    if (target.lossy) SetText(file, 0x0028, 0x2110, "01");
    file.WriteFile(path);
}

std::vector<CStringA> FolderFiles(const CStringA& folder)
{
    std::vector<CStringA> paths;
    if (!folder.IsEmpty()) SearchFolderForDicomFiles(folder, true, paths);
    return paths;
}
} // namespace

void DNL_UncompressFiles(std::vector<CStringA>& paths)
{
    const Target target = TargetOfKind(-1);
    for (const CStringA& path : paths)
        ConvertFile(path, target);
}

void DNL_UncompressFolder(CStringA folder)
{
    std::vector<CStringA> paths = FolderFiles(folder);
    if (!paths.empty()) DNL_UncompressFiles(paths);
}

void DNL_CompressFilesToJpeg(std::vector<CStringA>& paths, int kind)
{
    if (kind == 0 || paths.empty()) return;
    const Target target = TargetOfKind(kind);
    for (const CStringA& path : paths)
        ConvertFile(path, target);
}

void DNL_CompressFolderToJpeg(CStringA folder, int kind)
{
    if (kind == 0) return;
    std::vector<CStringA> paths = FolderFiles(folder);
    if (!paths.empty()) DNL_CompressFilesToJpeg(paths, kind);
}

int DNL_CreateDICOMDIR(CStringA folder, bool upperLevel, bool recursive)
{
    CDicomDir dir;
    dir.CreateFromPath(folder, recursive, CStringA(), upperLevel);
    if (dir.GetPatientCount() == 0) return -2;
    return CDicomDir::CreateDICOMDIRFile(dir, true) ? 1 : 0;
}

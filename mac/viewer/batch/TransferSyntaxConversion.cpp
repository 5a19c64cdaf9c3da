/*
 * Converts one DICOM file at a time between transfer syntaxes and offers the tests that pick the
 * files for it. The conversions share one path: read the file, change its header form, encode the
 * frames again where needed, and write through BatchFrame::writeDicomFile. The header has to be
 * changed before the frames are encoded, because the encoding follows the syntax it finds there. A
 * step that fails returns false before anything is written.
 */
#include "TransferSyntaxConversion.h"

#include "BatchFrame.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";
constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";

CStringA Path(const std::string& path)
{
    return CStringA(path.c_str());
}

// The new transfer syntax goes into the header and the pixel description; the decoded frames are then
// coded into the pixel data by its rules.
bool ReplaceTransferSyntax(CDicomFile& file, const char* uid)
{
    CDicomTag syntax((unsigned short)0x0002, (unsigned short)0x0010, CStringA(uid), CStringA(""));
    file.ValidateTag(&syntax);
    file.AddTag(&syntax);
    // The pixel description is updated from the element now in the file, so this has to follow
    // AddTag and come before RefreshImages.
    file.UpdatePixelModule(file.GetTag((unsigned short)0x0002, (unsigned short)0x0010));
    return file.RefreshImages();
}
} // namespace

namespace TransferSyntaxConversion
{
const char* UncompressedSyntax(long item)
{
    switch (item)
    {
    case 1:
        return kExplicitBig;
    case 2:
        return kImplicitLittle;
    default:
        return kExplicitLittle;
    }
}

bool IsCompressedFile(CDicomFile& file)
{
    return file.IsCompressed();
}

bool IsUncompressedFile(CDicomFile& file)
{
    return file.IsUncompressed();
}

bool IsNema2File(CDicomFile& file)
{
    // Both conditions count: an implicit VR file with a preamble is already a Part 10 file and is
    // not taken.
    return file.IsImplicitVR() && !file.GetHasPreable();
}

bool IsNotImplicitVRFile(CDicomFile& file)
{
    return !file.IsImplicitVR();
}

bool ConvertToUncompressed(const std::string& source, const std::string& output, long item)
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(Path(source), true)) return false;
    // Any uncompressed source stops here, whichever item was chosen.
    if (file.IsUncompressed()) return false;
    if (!ReplaceTransferSyntax(file, UncompressedSyntax(item))) return false;
    return BatchFrame::writeDicomFile(file, output);
}

bool ConvertToCompressed(const std::string& source, const std::string& output, bool lossy, int quality)
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(Path(source), true)) return false;
    if (lossy ? file.IsJPEG() : file.IsJPEGLossless()) return false;
    // This comes before the syntax is replaced, because the conversion settles on a syntax of its
    // own, which would otherwise overwrite the JPEG one.
    if (!file.GetHasPreable()) file.ConvertToPart10();
    // The quality has to be set before RefreshImages runs inside ReplaceTransferSyntax.
    if (lossy) file.SetQuality(quality);
    if (!ReplaceTransferSyntax(file, lossy ? kJpegBaseline : kJpegLossless)) return false;
    return BatchFrame::writeDicomFile(file, output);
}

bool ConvertNema2ToDicom3(const std::string& source, const std::string& output)
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(Path(source), false)) return false;
    file.ConvertToPart10();
    return BatchFrame::writeDicomFile(file, output);
}

bool ConvertDicom3ToNema2(const std::string& source, const std::string& output)
{
    // The header alone decides whether the frames need decoding. A JPEG file gives true and its
    // frames are coded again; an uncompressed little endian file gives false and its pixel data is
    // carried over.
    bool decode = false;
    {
        CDicomHeader header;
        if (!header.ReadHeader(Path(source), true)) return false;
        decode = header.IsCompressed() || header.IsBigEndian();
    }
    CDicomFile file;
    if (!file.ReadFileForSerialization(Path(source), decode)) return false;
    // Conversion comes first, so that the decoded frames are encoded for the new form and not for
    // the old syntax.
    file.ConvertToNema2();
    if (decode && !file.RefreshImages()) return false;
    return BatchFrame::writeDicomFile(file, output);
}
} // namespace TransferSyntaxConversion

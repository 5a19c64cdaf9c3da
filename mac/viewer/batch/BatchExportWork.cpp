/*
 * Turns one DICOM file into a text file of its header, or into one DICOM file per frame, and
 * builds the names of those outputs from a base path. Outputs go through BatchFrame's replacing
 * writers, so a write that breaks off leaves an older file in place. Splitting reads the source
 * once, then cuts, writes and counts frame by frame, so one frame that fails does not stop the
 * next.
 */
#include "BatchExportWork.h"

#include "BatchFrame.h"
#include "CDicom.h"
#include "CDicomFile.h"
#include "FrameSplitting.h"
#include "NSDicomString.h"

#include <cstdio>
#include <string>

bool BatchExportWork::exportHeaderText(const CStringA& source, const CStringA& output)
{
    CDicomFile file;
    if (!file.ReadFile(source, false)) return false;
    return BatchFrame::writeFileReplacing(output.GetString(), [&](FILE* text)
                                          { return NSDicomString::writeText_toFile(&file, text); });
}

CStringA BatchExportWork::headerTextPath(const CStringA& base)
{
    return base + "-header.txt";
}

CStringA BatchExportWork::framePath(const CStringA& base, unsigned long n)
{
    // Three digits are a minimum: 7 gives "-frame_007.dcm", 1234 gives "-frame_1234.dcm". Even a
    // 20-digit n takes only 32 of the 40 bytes.
    char suffix[40];
    snprintf(suffix, sizeof suffix, "-frame_%03lu.dcm", n);
    return base + suffix;
}

BatchExportWork::SplitResult
BatchExportWork::splitFrames(const CStringA& source, const CStringA& base,
                             const std::function<bool()>& canceled,
                             const std::function<bool(const CStringA&)>& mayWrite)
{
    SplitResult result;
    CDicomFile file;
    if (!file.ReadFileForSerialization(source, true)) return result;
    result.read = true;
    result.frames = file.m_nFrames > 0 ? (unsigned long)file.m_nFrames : 0;
    if (!result.frames) return result;

    // Generated UIDs leave room for ".<frame number>" within 64 characters.
    char uidBase[128] = {};
    GenerateDICOMUniqueIdentifier(uidBase, CDicom::m_strSOPInstanceUIDRoot);
    for (unsigned long n = 1; n <= result.frames; ++n)
    {
        if (canceled && canceled())
        {
            result.canceled = true;
            break;
        }
        const CStringA output = framePath(base, n);
        // A refused frame is neither written nor failed, so done() can still hold for the others.
        if (mayWrite && !mayWrite(output)) continue;

        const std::string uid = std::string(uidBase) + "." + std::to_string(n);
        // Images are indexed from 0, names and numbers from 1: n = 1 takes image 0.
        const auto copy =
            FrameSplitting::oneFrameCopy(&file, n - 1, file.GetImage((unsigned int)(n - 1)), uid, (int)n);
        if (copy && BatchFrame::writeDicomFile(*copy, output.GetString()))
            ++result.written;
        else
            ++result.failed;
    }
    return result;
}

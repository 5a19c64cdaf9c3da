#include "BatchExportWork.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "NSDicomString.h"

#include <cstdio>
#include <memory>
#include <vector>

bool BatchExportWork::exportHeaderText(const CStringA& source, const CStringA& output)
{
    CDicomFile file;
    if (!file.ReadFile(source, false)) return false;
    return NSDicomString::saveAsText_withName(&file, output);
}

CStringA BatchExportWork::headerTextPath(const CStringA& base)
{
    return base + "-header.txt";
}

CStringA BatchExportWork::framePath(const CStringA& base, unsigned long n)
{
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
        if (mayWrite && !mayWrite(output)) continue;

        MCImage* image = file.GetImage((unsigned int)(n - 1));
        if (!image)
        {
            ++result.failed;
            continue;
        }
        auto copy = std::make_unique<CDicomFile>(&file, false);
        copy->SetCreateImages(false);
        copy->SetCreateSingleImage(false);
        copy->ConvertMultiFrameHeaderToSingleFrame(n - 1);
        const CStringA uid = CStringA(uidBase) + CStringA(("." + std::to_string(n)).c_str());
        if (copy->GetTag(0x0002, 0x0003))
        {
            CDicomTag media(0x0002, 0x0003, uid.GetString());
            copy->AddTag(&media);
        }
        CDicomTag sop(0x0008, 0x0018, uid.GetString());
        copy->AddTag(&sop);
        std::vector<MCImage*> images{image};
        if (copy->ReplaceImages(copy.get(), images) && copy->WriteFile(output))
            ++result.written;
        else
            ++result.failed;
    }
    return result;
}

// Making and reading the benchmarks' DICOM files with the core itself: text elements set as the
// editors set them, fresh UIDs, and files read whole as an opened series holds them.
#pragma once

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"

#include <string>

// Sets a text element, checked against its VR as an edit is.
inline void PutText(CDicomFile& file, unsigned short group, unsigned short element, const std::string& text)
{
    CDicomTag tag(group, element, text.c_str());
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

// Stored values rescaled to Hounsfield units, shown through the soft-tissue window (400 around 40).
inline void PutSoftTissueWindow(CDicomFile& file)
{
    PutText(file, 0x0028, 0x1050, "40");
    PutText(file, 0x0028, 0x1051, "400");
    PutText(file, 0x0028, 0x1052, "-1024");
    PutText(file, 0x0028, 0x1053, "1");
}

// A new UID under the root.
inline std::string NewUID(const CStringA& root)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return uid;
}

// The file read (whole, or without its images), with the path strings a series keeps for it; null when
// it cannot be read.
inline CDicomFile* ReadSeriesFile(const std::string& pathName, bool withImages = true)
{
    auto* file = new CDicomFile();
    const CStringA path(pathName.c_str());
    if (!file->ReadFile(path, withImages))
    {
        delete file;
        return nullptr;
    }
    file->CreatePathStrings(path);
    return file;
}

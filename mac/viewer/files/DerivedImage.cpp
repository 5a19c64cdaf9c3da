/*
 * Decides whether a frame's pixels count as processed and rewrites a file's header to say so. The
 * text from processingOf is meant for mark, and an empty text makes mark leave the file alone.
 * Both can thus be called for any frame without asking first.
 */
#include "DerivedImage.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"

#include <vector>

std::string DerivedImage::processingOf(CDicomSeries* series, unsigned long index)
{
    CDicomFrame* frame = series ? series->GetFrame(index) : nullptr;
    if (!frame) return {};
    const std::string processing = frame->GetProcessing();
    if (processing.empty()) return {};
    // An operation that left the pixels as they were decoded made nothing new.
    CDicomFile* file = frame->GetDicomFile();
    MCImage* image = series->GetImage(index);
    // The recorded operations alone do not decide: the current image is compared with the decoded
    // one, and a match counts as unprocessed.
    if (file && image && file->IsImageAsDecoded((unsigned)frame->GetFrameNumber(), image)) return {};
    return processing;
}

std::string DerivedImage::newSeriesUID()
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSeriesUIDRoot);
    return uid;
}

void DerivedImage::mark(CDicomFile& file, const std::string& processing, const std::string& seriesUID)
{
    if (processing.empty()) return;
    // Image Type: value 1 DERIVED, value 2 SECONDARY, the values after them as they were.
    std::vector<std::string> values;
    if (CDicomTag* type = file.GetTag(0x0008, 0x0008))
    {
        // Splits at each backslash, keeping empty values so that later ones hold their position.
        const std::string text = type->GetAsciiString().Trim().GetString();
        size_t start = 0;
        for (size_t end; (end = text.find('\\', start)) != std::string::npos; start = end + 1)
            values.push_back(text.substr(start, end - start));
        values.push_back(text.substr(start));
    }
    // A missing or one-valued Image Type is filled up to two values. ORIGINAL\PRIMARY\AXIAL
    // becomes DERIVED\SECONDARY\AXIAL.
    if (values.size() < 2) values.resize(2);
    values[0] = "DERIVED";
    values[1] = "SECONDARY";
    std::string imageType;
    for (size_t i = 0; i < values.size(); ++i)
        imageType += (i ? "\\" : "") + values[i];
    CDicomTag type(0x0008, 0x0008, imageType.c_str());
    file.AddTag(&type);

    // Derivation Description: an earlier derivation's account stays in front of this one (1024 at most).
    std::string description;
    if (CDicomTag* old = file.GetTag(0x0008, 0x2111))
        description = old->GetAsciiString().Trim().GetString();
    // "Blur" followed by "Sharpen" gives "Blur; Sharpen". The cut below takes from the end, so the
    // oldest account survives.
    description += (description.empty() ? "" : "; ") + processing;
    if (description.size() > 1024) description.resize(1024);
    CDicomTag derivation(0x0008, 0x2111, description.c_str());
    file.AddTag(&derivation);

    // Files that belong together need the same seriesUID passed in; left empty, each call starts a
    // series of its own.
    const std::string series = seriesUID.empty() ? newSeriesUID() : seriesUID;
    CDicomTag seriesTag(0x0020, 0x000E, series.c_str());
    file.AddTag(&seriesTag);
}

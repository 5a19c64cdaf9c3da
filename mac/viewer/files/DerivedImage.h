// Marks a new object whose pixels a user processed (a filter or tonal operation of the Image or Filter
// menus) as derived: it must not claim to be the acquired image it was made of.
#pragma once

#include <string>

class CDicomFile;
class CDicomSeries;

class DerivedImage
{
  public:
    // What processed the current image of series frame `index` ("Blur, Sharpen"): empty when the frame
    // shows its stored pixels or no operation made its image.
    static std::string processingOf(CDicomSeries* series, unsigned long index);
    // Image Type DERIVED\SECONDARY with its other values kept, `processing` added to the Derivation
    // Description and `seriesUID` (a new one when empty) as the Series Instance UID. Nothing for an
    // empty `processing`. The SOP Instance UID is the caller's: a new object has a new one anyway.
    static void mark(CDicomFile& file, const std::string& processing, const std::string& seriesUID = {});
    // A new Series Instance UID.
    static std::string newSeriesUID();
};

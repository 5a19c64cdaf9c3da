// An ISO 9660 image of a folder's contents with Joliet and Rock Ridge names, made as a stream that a
// burn writes while it is produced, or written to a file.
#pragma once

#include <string>

struct burn_source;

class CDiscImage
{
  public:
    // The volume label of the discs the system writes when the caller names none.
    static constexpr const char* kDefaultVolumeID = "DICOM";

    // A stream of the image of everything below `folder` (not the folder itself). Links are stored as
    // links, never followed, so nothing outside the folder reaches the disc. Null with `error` set when
    // the tree cannot be read; the caller frees the stream with burn_source_free.
    static burn_source* CreateSource(const std::string& folder, const std::string& volumeID,
                                     std::string& error);

    // Makes sure the image library is set up (once per process); false when it cannot start.
    static bool Initialise(std::string& error);
};

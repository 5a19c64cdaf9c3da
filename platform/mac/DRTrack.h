// The data track of a disc: an ISO 9660 file system (with Joliet and Rock Ridge) of one root folder.
#pragma once

#include "DRFolder.h"

class DRTrack
{
  public:
    static DRTrack trackForRootFolder(const DRFolder& root)
    {
        DRTrack track;
        track.m_root = root;
        return track;
    }
    const DRFolder& rootFolder() const { return m_root; }

  private:
    DRFolder m_root;
};

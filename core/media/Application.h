// The keeper of the media directory trees made for open series, and the folder search for images.
#pragma once

#include "CStringA.h"

#include <vector>

class CDicomDir;
class COpenSeriesRegistry;

class CApplication
{
  public:
    CApplication() = default;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;
    ~CApplication();

    // An empty tree that the keeper owns.
    CDicomDir* CreateDicomDir();
    // Deletes every kept tree that no open series refers to.
    void DeleteUnusedDicomDirs(const COpenSeriesRegistry& openSeries);
    unsigned long GetDicomDirCount() const { return (unsigned long)m_vDicomDirs.size(); }

  private:
    std::vector<CDicomDir*> m_vDicomDirs;
};

extern CApplication theAppl;

// Appends the full paths of the DICOM image files in a folder (and its subfolders when recursive).
// The working directory is never changed; link loops are walked once.
void SearchFolderForDicomFiles(const char* folder, bool recursive, std::vector<CStringA>& files);

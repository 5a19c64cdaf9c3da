// The names of the candidate DICOM files under a folder, relative to it with "/" between
// components; the tree builders and the folder commands start from it.
#pragma once

#include "CStringA.h"

#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class CFileNames : std::vector<CStringA>
{
  public:
    CFileNames() = default;
    CFileNames(const CFileNames& source) = default;
    CFileNames& operator=(const CFileNames& source) = default;
    virtual ~CFileNames() = default;

    void ClearMemory()
    {
        clear();
        m_index.clear();
        m_bIndexed = false;
    }
    // Appends the name unless an equal name is already listed; always true. A folder of hundreds of
    // thousands of files is listed in linear time: the names are looked up in an index, not the list.
    bool Add(CStringA name);
    void Remove(CStringA name);
    unsigned long GetFileCount() const { return (unsigned long)size(); }
    CStringA GetFileName(unsigned long i) const;

    // Fills the list from a folder without changing the working directory; true when it is not empty.
    bool Collect(CStringA folder, bool recursive);
    void Collect(CStringA folder, CStringA prefix, CStringA mask, bool recursive);
    bool CreateFromFiles(CStringA folder, std::vector<CStringA>& paths);
    bool CreateFromFiles(std::vector<CStringA>& paths);
    // Shorter names first, then byte order: a repeatable total order.
    void Sort();

    static CStringA GetCurrentDirectory();
    // True when a file of that name is taken as a DICOM candidate (by its extension).
    static bool IsCandidateName(const CStringA& name);

  private:
    // Device and inode of every folder entered, so that link loops end.
    using FolderId = std::pair<unsigned long, unsigned long>;
    void Walk(const CStringA& root, const CStringA& prefix, bool recursive, std::set<FolderId>& visited);
    // The listed names, built at the first Add after the list changed another way.
    std::unordered_set<std::string> m_index;
    bool m_bIndexed = false;
};

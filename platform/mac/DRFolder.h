// A folder of the disc layout: the staging folder on disk whose contents become the disc's root.
#pragma once

#include "MacTypes.h"

class DRFolder
{
  public:
    DRFolder() = default;
    static DRFolder initWithPath(const NSString& path)
    {
        DRFolder folder;
        folder.m_path = path;
        return folder;
    }
    // The folder's own name does not appear on the disc, only what it holds; the image is always made
    // that way here, so this only records the caller's wish.
    void makeVirtual() { m_virtual = true; }

    const NSString& path() const { return m_path; }
    bool isVirtual() const { return m_virtual; }

  private:
    NSString m_path;
    bool m_virtual = false;
};

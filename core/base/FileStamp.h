// What tells a file changed or replaced on disc since it was read: its size, its modification time and
// which file it is (inode and device).
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct FileStamp
{
    uint64_t fileSize = 0;
    int64_t modifiedNs = 0;
    uint64_t inode = 0, device = 0;

    void Take(const struct stat& st)
    {
        fileSize = uint64_t(st.st_size);
        modifiedNs = ModifiedNs(st);
        inode = uint64_t(st.st_ino);
        device = uint64_t(st.st_dev);
    }
    bool Matches(const struct stat& st) const
    {
        return uint64_t(st.st_size) == fileSize && ModifiedNs(st) == modifiedNs && uint64_t(st.st_ino) == inode &&
               uint64_t(st.st_dev) == device;
    }

  private:
    static int64_t ModifiedNs(const struct stat& st)
    {
        return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
};

// A folder of the fuzz target's own under /tmp, for the inputs it writes to disc and what it makes of
// them: made at the first call, removed with everything in it when the run ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The folder, /tmp/NAME_XXXXXX; empty when it could not be made.
inline const std::filesystem::path& FuzzFolder(const char* name)
{
    // Made before the removal is registered, so it still stands when the removal runs at exit.
    static std::filesystem::path folder;
    if (folder.empty())
    {
        std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
        if (!mkdtemp(pattern.data())) return folder;
        folder = pattern;
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            });
    }
    return folder;
}

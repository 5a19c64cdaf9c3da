// The private folder one run of the viewer keeps its movies in: made on first use in the temporary
// folder with mode 0700 under a name no one could guess, and emptied and removed when the run ends.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

class MCMovieFolder
{
  public:
    // tempRoot: where the folder is made; empty takes $TMPDIR when it is an absolute path, else /tmp.
    explicit MCMovieFolder(std::string tempRoot = {});
    // Removes the movies it holds and the folder.
    ~MCMovieFolder();
    MCMovieFolder(const MCMovieFolder&) = delete;
    MCMovieFolder& operator=(const MCMovieFolder&) = delete;

    // The folder of the run, with a trailing '/'; made when missing. Empty when it cannot be made.
    std::string GetPath();
    // Takes a file just made in the folder into its care: it is removed with the folder, and recognised
    // by IsOurFile as long as it stays the same file. False when the path is not such a file.
    bool Adopt(const std::string& path);
    // True while the path still names the adopted file: a regular file (no link) of this user in the
    // folder, with the same device and inode as when adopted.
    bool IsOurFile(const std::string& path) const;
    // Removes one adopted file (and forgets it).
    void Remove(const std::string& path);
    // Removes every adopted file and the folder; the next GetPath makes a new one.
    void RemoveAll();

    // The folder of the program's run, removed at exit.
    static MCMovieFolder& Instance();

  private:
    struct Identity
    {
        dev_t dev;
        ino_t ino;
    };
    bool InFolder(const std::string& path) const;

    mutable std::mutex m_mutex;
    std::string m_strRoot;
    std::string m_strPath;
    std::map<std::string, Identity> m_files;
};

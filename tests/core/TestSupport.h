// Helpers shared by the core tests: temporary folders, external tools, test corpora.
#pragma once

#include <string>
#include <vector>

namespace testsupport
{
// A fresh folder under the system temp folder, removed with everything in it.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

struct CommandResult
{
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs a program from an argument list (no shell); optional bytes go to its stdin.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input = {});

// Writes a hostile input (a zip bomb, a deflate bomb, a million elements out of order...) with a fixture
// script (its full path) and the script's arguments, through Debian's python3.
CommandResult MakeHostileFixture(const std::string& script, const std::vector<std::string>& args);

#ifdef QM_SOURCE_DIR
// The two scripts of hostile inputs: the loading one takes a kind (zipbomb, outoforder, manyitems,
// unsafedicomdir, ...) and a path; the other writes a deflated data set that inflates to a gigabyte.
inline constexpr const char* kHostileLoading = QM_SOURCE_DIR "/tests/hostile_loading_fixtures.py";
inline constexpr const char* kDeflateBomb = QM_SOURCE_DIR "/tests/core/pixel/deflate_bomb.py";
#endif

// The largest resident memory this process has held so far, in KiB.
long PeakRssKiB();

// How far this process's resident memory rose above what it held when this was made, at its highest
// since, in KiB: the peak of the work in between, whatever earlier tests of the same program left as
// their own peak. Where the kernel does not let the high-water mark be reset it is PeakRssKiB().
class PeakRssGrowth
{
public:
    PeakRssGrowth();
    long KiB() const;

private:
    long m_startKiB = 0;
    bool m_reset = false;
};

// The folder a fixture script (its full path) has written its files into, run as `python3 script args...
// folder` once per test program, script and arguments; the folder lasts until the program ends. A script
// that fails is a test failure that shows its error stream.
const TempDir& ScriptFolder(const std::string& script, const std::vector<std::string>& args = {});

// True when the program is on PATH.
bool HaveProgram(const std::string& name);

// Debian's pydicom lives with /usr/bin/python3, not with whatever python3 is on PATH.
extern const char* const kPython;

// The folder of pydicom's test corpus (…/pydicom/data/test_files), or empty.
std::string PydicomTestFiles();
// The folder of pydicom's charset corpus (…/pydicom/data/charset_files), or empty.
std::string PydicomCharsetFiles();

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
std::vector<std::string> ListFiles(const std::string& folder, bool recursive);
// Every file of the corpus other tools wrote (pydicom's test and charset files, GDCM's and dicom3tools'
// examples) and of the extra folder, sorted; a folder that is absent is skipped with a message.
std::vector<std::string> PeerCorpusFiles(const std::string& extra = {});
} // namespace testsupport

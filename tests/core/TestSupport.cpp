/*
 * Runs outside programs for the tests and captures their output, and supplies scratch folders,
 * memory peaks and file helpers. Run is the base: the fixture scripts, the cached script folders
 * and the search for pydicom's data all go through it. Results that are costly to produce, such as
 * a script's folder or pydicom's location, are kept in function statics for the life of the
 * process. Absent tools or folders mostly show as empty results, which callers test for.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport
{
// An absolute path, so the PATH of the test run does not decide which Python is used.
const char* const kPython = "/usr/bin/python3";

// mkdtemp writes the final name over the X characters in place, hence the writable copy with its
// own terminating zero. If it fails, m_path stays empty and the destructor removes nothing.
TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "qmtest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) m_path = buf.data();
}

TempDir::~TempDir()
{
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
}

// Starts the program with its three standard streams on pipes, then moves input and output in one
// poll loop until all are closed. If it cannot be started, the result comes back as it was
// default-made.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input)
{
    CommandResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // Once duplicated, the child's original descriptors must go. A child still holding the write
    // end of its own input would never see that input end.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends too; with its own copy of a write end open, reading the
    // output would never reach the end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0)
    {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    size_t written = 0;
    if (input.empty())
    {
        // Closing at once gives the child an immediate end of input, and poll skips an entry whose
        // descriptor is negative.
        close(inPipe[1]);
        inPipe[1] = -1;
    }
    pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
    // Counts the output pipes still open; the loop also waits for the input pipe to be finished
    // with.
    int open = 2;
    char buf[65536];
    while (open > 0 || fds[2].fd >= 0)
    {
        if (poll(fds, 3, -1) < 0) break;
        for (int i = 0; i < 2; ++i)
        {
            // A hang-up can arrive with data still in the pipe, so reading goes on until read
            // returns 0.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)))
            {
                ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n <= 0)
                {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
                else
                    (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)))
        {
            ssize_t n = (fds[2].revents & POLLOUT)
                            ? write(fds[2].fd, input.data() + written, input.size() - written)
                            : -1;
            if (n > 0) written += static_cast<size_t>(n);
            if (n <= 0 || written == input.size())
            {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    int status = 0;
    // Reaps the child. An exit code of -1 marks one that did not exit normally, such as one ended
    // by a signal.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult MakeHostileFixture(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{kPython, script};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

long PeakRssKiB()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB, for the whole life of the process.
    return usage.ru_maxrss;
}

namespace
{
// A "Vm...:" line of /proc/self/status in KiB, or -1.
long StatusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon must follow the key directly, so a key cannot match a longer name that starts with
    // it. "VmRSS:  5120 kB" gives 5120, since strtol skips the blanks and stops at the unit.
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}
} // namespace

PeakRssGrowth::PeakRssGrowth()
{
    // Writing 5 sets the high-water mark (VmHWM) back to the memory resident now. ru_maxrss cannot serve:
    // it also keeps the peak of every thread that has ended.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Closing flushes the "5" to the kernel; the readings below must come after the reset.
    clear.close();
    m_startKiB = StatusKiB("VmRSS");
    m_reset = clear.good() && m_startKiB >= 0 && StatusKiB("VmHWM") >= 0;
}

long PeakRssGrowth::KiB() const
{
    // From a start of 40000 and a peak of 52000 this gives 12000. Without a reset it gives the
    // peak of the whole process, which is never less than the growth.
    return m_reset ? StatusKiB("VmHWM") - m_startKiB : PeakRssKiB();
}

// Runs a script once for each combination of script and arguments, and hands later callers the
// same folder. They share its contents, so a test should not alter them.
const TempDir& ScriptFolder(const std::string& script, const std::vector<std::string>& args)
{
    static std::map<std::vector<std::string>, std::unique_ptr<TempDir>> folders;
    std::vector<std::string> argv{kPython, script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::unique_ptr<TempDir>& dir = folders[argv];
    if (!dir)
    {
        dir = std::make_unique<TempDir>();
        // Added only after the lookup, so the random folder name is not part of the key.
        argv.push_back(dir->Path());
        const CommandResult r = Run(argv);
        // Checked only on the run that fills the folder; later calls return it without running the
        // script again.
        EXPECT_EQ(r.exitCode, 0) << script << ": " << r.err;
    }
    return *dir;
}

bool HaveProgram(const std::string& name)
{
    const char* path = getenv("PATH");
    std::stringstream ss(path ? path : "");
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

static std::string PydicomDataDir()
{
    // Python is asked once. The line end that print adds is trimmed before "/data" is joined on,
    // and a failed import leaves the string empty.
    static const std::string dir = []
    {
        auto r = Run({kPython, "-c", "import pydicom, os; print(os.path.dirname(pydicom.__file__))"});
        std::string s = r.out;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return r.exitCode == 0 ? s + "/data" : std::string();
    }();
    return dir;
}

std::string PydicomTestFiles()
{
    std::string d = PydicomDataDir();
    // Empty is passed on as it is, so that callers see an absent pydicom and not the path
    // "/test_files".
    return d.empty() ? d : d + "/test_files";
}

std::string PydicomCharsetFiles()
{
    std::string d = PydicomDataDir();
    return d.empty() ? d : d + "/charset_files";
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::vector<std::string> ListFiles(const std::string& folder, bool recursive)
{
    std::vector<std::string> files;
    // With the error code, a folder that cannot be opened gives an empty list and no exception.
    std::error_code ec;
    if (recursive)
    {
        for (auto& e : fs::recursive_directory_iterator(folder, ec))
            if (e.is_regular_file()) files.push_back(e.path().string());
    }
    else
    {
        for (auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file()) files.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}
std::vector<std::string> PeerCorpusFiles(const std::string& extra)
{
    std::vector<std::string> files;
    for (const std::string& folder :
         {PydicomTestFiles(), PydicomCharsetFiles(), std::string("/usr/share/doc/libgdcm3.0/examples"),
          std::string("/usr/share/doc/dicom3tools/examples"), extra})
    {
        // An absent folder, or an empty extra, is noted in the output and passed over, so the list
        // covers whatever corpora the machine has.
        if (folder.empty() || !fs::is_directory(folder))
        {
            std::cout << "[ SKIPPED  ] corpus folder absent: " << folder << "\n";
            continue;
        }
        for (const std::string& f : ListFiles(folder, true))
            files.push_back(f);
    }
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace testsupport

// Runs a peer program for the benchmarks with its output discarded (its error output kept in a file
// when asked), so only its time is measured, also over many files; starts and ends peers that listen
// on a port, makes the inputs bench/'s scripts write, and the CT corpus the network benchmarks send.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts a program with its error output in errorFile and its output in outputFile (each emptied
// first; the output is discarded unless named); its pid, or -1 when it could not be started.
inline pid_t SpawnQuiet(const std::vector<std::string>& argv, const std::string& errorFile = "/dev/null",
                        const std::string& outputFile = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The child's wait status (0 only for a clean exit), or -1 when it could not be started. Its error
// output goes to errorFile, emptied first, where a benchmark reads what the peer logged.
inline int RunQuiet(const std::vector<std::string>& argv, const std::string& errorFile = "/dev/null",
                    const std::string& outputFile = "/dev/null")
{
    const pid_t pid = SpawnQuiet(argv, errorFile, outputFile);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Runs the peer once for every `perRun` files, the files after the arguments in `head`; false when a
// run fails.
inline bool RunQuietOverFiles(const std::vector<std::string>& head, const std::vector<std::string>& files,
                              size_t perRun = 200)
{
    for (size_t first = 0; first < files.size(); first += perRun)
    {
        std::vector<std::string> argv = head;
        argv.insert(argv.end(), files.begin() + std::ptrdiff_t(first),
                    files.begin() + std::ptrdiff_t(std::min(files.size(), first + perRun)));
        if (RunQuiet(argv) != 0) return false;
    }
    return true;
}

// Every regular file below the folder, sorted by path.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

#ifdef QM_SOURCE_DIR
// The folder `folder` of the temporary directory (made when missing) holding a benchmark's inputs,
// which bench/'s `script` writes into it, given the folder, when the file `made` is not there yet.
inline std::string BenchInputs(const std::string& folder, const std::string& made, const std::string& script)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(dir);
    if (!std::filesystem::exists(dir / made))
        RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/" + script, dir.string()});
    return dir.string();
}

// The file `name` of the temporary directory, which a Python script (its text, given the file's path,
// with bench/'s helpers on its path) writes when it is not there yet.
inline std::filesystem::path ScriptInput(const std::string& name, const std::string& script)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    if (!std::filesystem::exists(path))
        RunQuiet({"/usr/bin/python3", "-c", "import sys\nsys.path.insert(0, '" QM_SOURCE_DIR "/bench')\n" + script,
                  path.string()});
    return path;
}
#endif

// Seconds on the steady clock since `start`.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The benchmark's loop over one quiet run of a peer per iteration, the last run's seconds kept in
// `seconds`; when the peer cannot be started the benchmark ends with `failure`.
inline void TimeQuietRuns(benchmark::State& state, const std::vector<std::string>& argv, double& seconds,
                          const char* failure)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet(argv) < 0)
        {
            state.SkipWithError(failure);
            return;
        }
        seconds = SecondsSince(start);
    }
}

// Starts a peer that listens on the loopback port, its output discarded, and waits (up to waitMs)
// until it accepts a connection. Its pid, or -1 when it did not start or never listened (then it
// is already ended).
inline pid_t StartListeningPeer(const std::vector<std::string>& argv, int port, int waitMs = 5000)
{
    const pid_t pid = SpawnQuiet(argv);
    if (pid < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int waited = 0; waited < waitMs; waited += 20)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const bool up = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
        if (up) return pid;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Ends a peer StartListeningPeer started.
inline void StopPeer(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// How many files the network benchmarks send: 1,000, or QM_BENCH_STORE_FILES.
inline int StoreFileCount()
{
    const char* files = std::getenv("QM_BENCH_STORE_FILES");
    return files ? std::max(1, std::atoi(files)) : 1000;
}

// The network benchmarks' corpus: count CT files, 256 x 256 with 12 of 16 bits stored, one series,
// explicit little endian, made by pydicom in one run into dir (made when missing).
inline bool MakeCTSeries(const std::string& dir, int count)
{
    const std::string script = R"(
import os, sys, numpy as np, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
out, count = sys.argv[1], int(sys.argv[2])
os.makedirs(out, exist_ok=True)
study, series = generate_uid(), generate_uid()
pixels = (np.add.outer(np.arange(256), np.arange(256)) * 4).astype(np.uint16).tobytes()
for i in range(count):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = generate_uid()
    ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
    ds.PatientName, ds.PatientID, ds.Modality = "Bench^Store", "BENCH1", "CT"
    ds.InstanceNumber = i + 1
    ds.Rows = ds.Columns = 256
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = pixels
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID = ds.SOPClassUID, ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(f"{out}/{i:05d}.dcm", write_like_original=False)
)";
    return RunQuiet({"/usr/bin/python3", "-c", script, dir, std::to_string(count)}) == 0;
}

// A new folder /tmp/PREFIX_XXXXXX for a store benchmark's files, peers and logs; empty when it cannot
// be made.
inline std::filesystem::path MakeBenchFolder(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The store benchmark's `count` CT files made in FOLDER/files, then its peers started; false, said on
// the error stream, when either fails.
inline bool PrepareStoreRun(const std::filesystem::path& folder, int count, const std::function<bool()>& startPeers)
{
    if (MakeCTSeries((folder / "files").string(), count) && startPeers()) return true;
    std::fprintf(stderr, "cannot make the files or start the peers (pydicom and DCMTK are needed)\n");
    return false;
}

// The closing line of a benchmark that times ours beside a peer: files per second of each and
// their ratio, once both ran.
inline void PrintFilesRatio(int files, std::map<std::string, double>& rates, const char* peer)
{
    if (rates.count("ours") && rates.count(peer) && rates[peer] > 0)
        std::printf("\n%d files: ours %.1f files/s, %s %.1f files/s, ratio %.2f\n", files, rates["ours"],
                    peer, rates[peer], rates["ours"] / rates[peer]);
}

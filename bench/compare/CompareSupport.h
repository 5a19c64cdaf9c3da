// What every comparison program shares: the DCMTK side loaded apart, the input files made once,
// page-fault counts, the one-thread limit for our rows, and a main that runs rounds alternately and
// prints medians with their spread, ratios, goals and whether the machine was quiet enough.
#pragma once

#include "DcmtkPeer.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <memory>
#include <string>
#include <vector>

namespace compare
{
// The DCMTK entry points; the program stops with a message when the module cannot be opened.
struct Dcmtk
{
    QmDcmtkHeaderScan headerScan;
    QmDcmtkImage image;
    QmDcmtkDecode decode;
    QmDcmtkSamples samples;
    QmDcmtkBytes bytes;
    QmDcmtkWindowOpen windowOpen;
    QmDcmtkWindow window;
    QmDcmtkWindowClose windowClose;
    QmDcmtkReadWrite readWrite;
};
const Dcmtk& DcmtkPeer();

// The folder of generated inputs (made on first use by make_inputs.py), and a path inside it.
const std::string& InputDir();
std::string Input(const std::string& relative);
// Regular files of a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);
// A scratch folder for written files, emptied on first use.
const std::string& ScratchDir();

// Minor page faults of the process so far.
long MinorFaults();

// Counts page faults over a timed loop and reports them per file processed.
class FaultCounter
{
  public:
    FaultCounter() : m_nStart(MinorFaults()) {}
    void Report(benchmark::State& state, double filesPerIteration) const;

  private:
    long m_nStart;
};

// While alive, the core's parallel loops run on the calling thread alone, so a row of ours can be set
// beside a single-threaded peer. With oneThread false it does nothing (the all-cores rows); the second
// form allows that many threads.
class ThreadLimit
{
  public:
    explicit ThreadLimit(bool oneThread = true);
    explicit ThreadLimit(unsigned threads);
    ~ThreadLimit();

  private:
    std::unique_ptr<tbb::global_control> m_limit;
};

// Marks a row skipped with a reason and drains its loop.
void Skip(benchmark::State& state, const std::string& why);

// A ratio printed after the rounds: the median of row `ours` over that of row `peer` (full names,
// "Group/member"). With a limit above zero it is a goal, met when the ratio is at most the limit;
// `text` says what is compared and, for a goal, the goal in words.
void Ratio(const std::string& ours, const std::string& peer, const std::string& text, double limit = 0);

// Two registrations of one peer row: when their medians differ by more than 10 %, the program says the
// machine was too busy for its figures. The second is left out of the ratio table.
void Twin(const std::string& first, const std::string& second);

// Runs the registered benchmarks as alternating rounds (QM_COMPARE_ROUNDS, default 15; each round at
// least QM_COMPARE_MIN_TIME seconds, default 0.2), then prints every row's median and spread, for every
// group "Group/ours" the ratio ours/peer against every other "Group/peer", the declared ratios and goals,
// the twin check and the load average before and after.
int RunComparisons(int argc, char** argv);
} // namespace compare

#define QM_COMPARE_MAIN()                                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return compare::RunComparisons(argc, argv);                                                          \
    }

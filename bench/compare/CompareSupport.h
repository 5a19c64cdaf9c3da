// What every comparison program shares: the DCMTK side loaded apart, the input files made once,
// page-fault counts, and a main that runs rounds alternately and prints medians and ratios.
#pragma once

#include "DcmtkPeer.h"

#include <benchmark/benchmark.h>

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

// Runs the registered benchmarks as medians of alternating rounds, then prints, for every group
// "Group/ours", the ratio ours/peer against every other "Group/peer".
int RunComparisons(int argc, char** argv);
} // namespace compare

#define QM_COMPARE_MAIN()                                                                                   \
    int main(int argc, char** argv)                                                                         \
    {                                                                                                       \
        return compare::RunComparisons(argc, argv);                                                         \
    }

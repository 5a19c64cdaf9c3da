// Checks the tests hand to independent tools: pydicom scripts over pairs of files, dciodvfy and
// pydicom over written copies, and the corpus of files other tools wrote.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport
{
// Runs a Python script (its text) with arguments through Debian's python3; its output. A script that
// fails is a test failure that shows its error stream.
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{kPython, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Runs a Python script (its text) that reads lines of tab-separated paths from its input, one pair of
// files a line, and ends by printing "bad N": the script must run and find nothing bad.
inline void ExpectPairsAgree(const std::string& script, const std::string& pairs)
{
    const CommandResult result = Run({kPython, "-c", script}, pairs);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("bad 0"), std::string::npos) << result.out;
}

#ifdef QM_SOURCE_DIR
// The shared checks of written objects over a manifest, one "source\tkind\tcopy[\tleft out]" a line,
// written to `listing`: by default dciodvfy's errors in a copy that its source lacks, and every stored
// value of the source that the copy does not keep. Each line a check prints is a failure.
inline void ExpectWrittenCopiesPass(
    const std::string& listing, const std::string& manifest,
    const std::vector<const char*>& scripts = {"dciodvfy_new_errors.py", "written_values_peer.py"})
{
    ASSERT_TRUE(WriteWholeFile(listing, manifest));
    for (const char* script : scripts)
    {
        const CommandResult r = Run({kPython, std::string(QM_SOURCE_DIR "/tests/mac/viewer/files/") + script, listing});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            ADD_FAILURE() << script << ": " << line;
    }
}
#endif

// Every file of pydicom's test and charset corpora, sorted; none where pydicom is absent.
inline std::vector<std::string> PydicomCorpusFiles()
{
    std::vector<std::string> files;
    for (const std::string& folder : {PydicomTestFiles(), PydicomCharsetFiles()})
        if (!folder.empty())
            for (const std::string& f : ListFiles(folder, true))
                files.push_back(f);
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace testsupport

// Filing real files: the sample disc and pydicom's corpus, received as a storage peer sends them.
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DatabaseTestSupport.h"
#include "DcmtkDump.h"
#include "NSSQLServer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

using namespace dbtest;

namespace
{
// One file of the corpus with the identifiers pydicom read from it, independent of the code under
// test.
struct Source
{
    std::string path, syntax, name, patientID, study, series, sop;
};

// Runs the listing script over all folders at once. A line must have exactly 8 cells, of which the
// second is not kept; others are dropped. getline yields no cell after a trailing tab, so a line
// whose last cell is empty has 7 and is dropped too.
std::vector<Source> ListSources(const std::vector<std::string>& folders)
{
    std::vector<std::string> args = {std::string(QM_DATABASE_TEST_DIR) + "/corpus_listing.py"};
    args.insert(args.end(), folders.begin(), folders.end());
    std::vector<std::string> argv = {testsupport::kPython};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = testsupport::Run(argv);
    std::vector<Source> out;
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            f.push_back(cell);
        if (f.size() == 8) out.push_back({f[0], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return out;
}

// A set ignores order and repeats. A failed query puts its error line into the set, so the
// comparison fails visibly.
std::set<std::string> Column(const std::string& db, const std::string& sql)
{
    const auto lines = Query(db, sql);
    return {lines.begin(), lines.end()};
}

// Files one object under the file's own syntax and without a shared connection, so no filing
// relies on rows kept from the one before. The header is deleted whether or not filing worked.
bool File(const Source& source, CStringA& report)
{
    Received received;
    if (!ReadReceived(source.path, received)) return false;
    auto data = ToNetData(received);
    CDicomFile* header = nullptr;
    const bool ok = WriteFileToDatabase(nullptr, data.get(), received.syntax.c_str(), header, report);
    delete header;
    return ok;
}
} // namespace

TEST(FilingCorpus, SampleDiscAndPydicomCorpusFileAsReceived)
{
    Archive archive;
    testsupport::TempDir disc;
    ASSERT_EQ(testsupport::Run({QM_SAMPLE_DISC_TOOL, disc.Path()}).exitCode, 0);
    std::vector<std::string> folders = {disc.Path()};
    // The pydicom files are added only when their folder is known.
    if (!testsupport::PydicomTestFiles().empty()) folders.push_back(testsupport::PydicomTestFiles());
    // What pydicom lists and dcmdump can read (the corpus has deliberately truncated files).
    std::vector<Source> sources;
    // Runs parallel to sources: the same index gives a file and its dump, so both are extended
    // together.
    std::vector<std::vector<std::string>> sourceDumps;
    {
        const std::vector<Source> listed = ListSources(folders);
        std::vector<std::string> paths;
        for (const Source& s : listed)
            paths.push_back(s.path);
        const auto dumps = DumpAll(paths);
        for (size_t i = 0; i < listed.size(); ++i)
            if (!dumps[i].empty())
            {
                sources.push_back(listed[i]);
                sourceDumps.push_back(dumps[i]);
            }
    }
    // Guards against an empty or very short listing, with which the loops below would pass without
    // checking much.
    ASSERT_GT(sources.size(), 100u);

    // Files with the same UIDs replace each other: the last one filed is the stored one.
    std::map<std::string, size_t> last;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        CStringA report;
        EXPECT_TRUE(File(sources[i], report)) << sources[i].path << "\n" << report.GetString();
        // If sources 3 and 40 share both UIDs, the entry ends as 40, and the stored file is later
        // compared with source 40.
        last[sources[i].series + "|" + sources[i].sop] = i;
    }

    std::set<std::string> studies, series, sops;
    for (const Source& s : sources)
    {
        studies.insert(s.study);
        series.insert(s.series);
        sops.insert(s.sop);
    }
    const std::string db = archive.Database();
    EXPECT_EQ(Column(db, "SELECT DISTINCT STUDY_INSTANCE_UID FROM STUDY"), studies);
    EXPECT_EQ(Column(db, "SELECT DISTINCT SERIES_INSTANCE_UID FROM SERIES"), series);
    EXPECT_EQ(Column(db, "SELECT DISTINCT SOP_INSTANCE_UID FROM IMAGE"), sops);
    // One row is expected per pair of series and SOP Instance UID. The number of distinct SOP UIDs
    // would not do, as two series may hold the same one.
    EXPECT_EQ(QueryOne(db, "SELECT count(*) FROM IMAGE"), std::to_string(last.size()));

    // Where each stored file went, by series and SOP Instance UID.
    std::map<std::string, std::string> where;
    for (const std::string& row :
         Query(db, "SELECT s.SERIES_INSTANCE_UID || '|' || i.SOP_INSTANCE_UID, i.IMAGE_PATH_NAME "
                   "FROM IMAGE i JOIN SERIES s ON i.SERIES_PRKEY = s.SERIES_PRKEY"))
    {
        // A row reads "series|sop|path" and the key contains a bar itself, so the cut is made at
        // the last bar.
        const size_t bar = row.rfind('|');
        where[row.substr(0, bar)] = row.substr(bar + 1);
    }
    std::vector<std::string> stored;
    std::vector<size_t> origin;
    for (const auto& [key, index] : last)
    {
        // Checked before the lookup below, because operator[] would quietly add an empty path for
        // a missing key.
        ASSERT_TRUE(where.count(key)) << sources[index].path;
        stored.push_back(where[key]);
        origin.push_back(index);
    }
    const auto storedDumps = DumpAll(stored);
    // Comparing inside EXPECT_TRUE keeps a failure readable: it prints the differing lines, where
    // EXPECT_EQ would print both dumps.
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_TRUE(storedDumps[i] == sourceDumps[origin[i]])
            << sources[origin[i]].path << "\n"
            << dcmtkdump::DiffLines(sourceDumps[origin[i]], storedDumps[i]);

    const std::string counts = "SELECT (SELECT count(*) FROM PATIENT), (SELECT count(*) FROM STUDY), "
                               "(SELECT count(*) FROM SERIES), (SELECT count(*) FROM IMAGE)";
    // Second pass: filing every source again has to find the existing patient, study, series and
    // image rows, so the four counts stay as they are.
    const std::string before = QueryOne(db, counts);
    for (const Source& source : sources)
    {
        CStringA report;
        EXPECT_TRUE(File(source, report)) << source.path;
    }
    EXPECT_EQ(QueryOne(db, counts), before);
}

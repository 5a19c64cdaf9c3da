// Helpers of the database tests: a fresh database and image folder, received data sets made from
// files, and the sqlite3 program's view of the tables.
#pragma once

#include "CStringA.h"
#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

class MCNetData;

class NSSQLServer;

namespace dbtest
{
// A temporary folder with an empty study database ("study.db") and an image folder ("images/"),
// installed as the network settings' database file and image folder.
class Archive
{
  public:
    Archive();
    ~Archive();
    std::string Database() const { return m_dir.File("study.db"); }
    std::string Images() const { return m_dir.Path() + "/images/"; }
    const testsupport::TempDir& Dir() const { return m_dir; }

  private:
    testsupport::TempDir m_dir;
};

// What a storage peer sends for a Part 10 file: the data set bytes after the meta group, and the
// transfer syntax they are encoded in.
struct Received
{
    std::string syntax;
    std::vector<unsigned char> bytes;
};
bool ReadReceived(const std::string& path, Received& out);
std::unique_ptr<MCNetData> ToNetData(const Received& received);

// Runs statements through the sqlite3 program; its output lines, or one line "ERROR: ..." on failure.
std::vector<std::string> Query(const std::string& database, const std::string& sql);
std::string QueryOne(const std::string& database, const std::string& sql);

// Runs a Python script under Debian's python3 with arguments; standard output.
std::string Python(const std::string& script, const std::vector<std::string>& args = {});

// Resets the compression settings to their defaults.
void ResetCompression();
} // namespace dbtest

namespace dbtest
{
// dcmdump's data set lines (as dcmtkdump::DataSetLines gives them) of many files from few runs of
// dcmdump; a file dcmdump cannot read gets no lines.
std::vector<std::vector<std::string>> DumpAll(const std::vector<std::string>& paths);
} // namespace dbtest

class CDicomFile;

namespace dbtest
{
// Writes DICOM files with pydicom: each spec is an output path followed by key=value options of
// make_dataset.py.
void MakeDatasets(const std::vector<std::vector<std::string>>& specs);
// Files the Part 10 file as a storage peer would send it; the report and the header copy (owned by the
// caller, may be null) come back. With a connection it is filed as one data set of an association.
bool FileReceived(const std::string& path, CStringA& report, CDicomFile** header = nullptr,
                  const char* syntax = nullptr, NSSQLServer* connection = nullptr);
// Row counts of the four tables, "patients|studies|series|images".
std::string Counts(const std::string& database);
} // namespace dbtest

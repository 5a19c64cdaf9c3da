// C-FIND latency of the study database at STUDY and IMAGE level, on a generated database of 100,000
// image rows (1,000 patients, each with one study of 4 series of 25 images), against DCMTK's
// `findscu` asking `dcmqrscp` the same identifiers over the same data in the same run.
//
// What each time includes:
// - ours: `SearchDatabase` as the C-FIND provider calls it: opening a connection to the database
//   file, matching, reading the rows and building every answer identifier, closing. No network: the
//   provider's encoding and sending of the responses are not in it.
// - DCMTK: one `findscu` run: process start, association with `dcmqrscp` over loopback, the request,
//   `dcmqrscp`'s index scan and answers, and the release. Process start and association set-up are a
//   fixed cost of a few milliseconds on top of what is compared.
// `dcmqrscp` keeps its index in one file of fixed-size records that `dcmqridx` fills one file at a
// time, each after a scan of the whole index; 100,000 images are beyond what it can be given here,
// so it holds the first patients' images only (QM_BENCH_DCMTK_PATIENTS, 5 by default: 500 images).
// Ours runs on that same subset as well as on the full 100,000 rows; the printed summary sets the
// times side by side.
#include "BenchProcess.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "MCNetFieldArray.h"
#include "NSSQLServer.h"
#include "NetTestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kPatients = 1000, kSeries = 4, kImages = 25;
const std::string R = "1.2.826.0.1.3680043.9.7433.27";

fs::path g_folder;
std::string g_full, g_subset;
int g_dcmtkPatients = 5;
int g_port = -1;
pid_t g_qr = -1;
// Mean seconds per query of each benchmark, for the summary.
std::map<std::string, double> g_times;

std::string PatientNumber(int p)
{
    return std::to_string(100000 + p);
}
std::string StudyUID(int p)
{
    return R + ".2." + PatientNumber(p);
}
std::string SeriesUID(int p, int s)
{
    return R + ".3." + PatientNumber(p) + "." + std::to_string(1000 + s);
}
std::string SopUID(int p, int s, int i)
{
    return R + ".4." + PatientNumber(p) + "." + std::to_string(1000 + s) + "." + std::to_string(1000 + i);
}

// The rows filing would write for the generated images, in one transaction.
bool MakeDatabase(const std::string& path, int patients)
{
    if (!DatabaseSchema::CreateMainDatabase(path.c_str())) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *patient = nullptr, *study = nullptr, *series = nullptr, *image = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO PATIENT VALUES (?1, ?2, ?3, '', '', '', ?4)", -1, &patient, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO STUDY (STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_ID, STUDY_DATE, "
        "STUDY_TIME, MODALITIES_IN_STUDY, SERIES_IN_STUDY, FILES_IN_STUDY, FRAMES_IN_STUDY, "
        "STUDY_PATH, PATIENT_PRKEY) VALUES (?1, 0, ?2, '', '20200101', '', 'CT', 4, 100, 100, "
        "?3, ?1)",
        -1, &study, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, SERIES_NUMBER, MODALITY, "
                       "FILES_IN_SERIES, FRAMES_IN_SERIES, SERIES_PATH, PATH_IS_LINK, STUDY_INSTANCE_UID, "
                       "STUDY_PRKEY) VALUES (?1, ?2, ?3, 'CT', 25, 25, ?4, 0, ?5, ?6)",
                       -1, &series, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO IMAGE (IMAGE_PRKEY, SOP_INSTANCE_UID, SOP_CLASS_UID, IMAGE_NUMBER, "
        "NUMBER_OF_FRAMES, SAMPLES_PER_PIXEL, PHOTOMETRIC_INTERPRETATION, BITS_ALLOCATED, ROWS, "
        "COLUMNS, IMAGE_PATH_NAME, PATIENT_ID, SERIES_PRKEY) VALUES (?1, ?2, "
        "'1.2.840.10008.5.1.4.1.1.2', ?3, 1, 1, 'MONOCHROME2', 16, 512, 512, ?4, ?5, ?6)",
        -1, &image, nullptr);
    auto text = [](sqlite3_stmt* s, int i, const std::string& v)
    { sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT); };
    auto run = [](sqlite3_stmt* s)
    {
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return ok;
    };
    bool ok = patient && study && series && image;
    int64_t seriesKey = 0, imageKey = 0;
    for (int p = 0; ok && p < patients; ++p)
    {
        const std::string number = PatientNumber(p), folder = "/archive/" + number;
        sqlite3_bind_int64(patient, 1, p + 1);
        text(patient, 2, "ID" + number);
        text(patient, 3, "NAME " + number);
        text(patient, 4, folder);
        ok = ok && run(patient);
        sqlite3_bind_int64(study, 1, p + 1);
        text(study, 2, StudyUID(p));
        text(study, 3, folder + "/" + StudyUID(p));
        ok = ok && run(study);
        for (int s = 0; ok && s < kSeries; ++s)
        {
            sqlite3_bind_int64(series, 1, ++seriesKey);
            text(series, 2, SeriesUID(p, s));
            text(series, 3, std::to_string(s + 1));
            text(series, 4, folder + "/" + SeriesUID(p, s));
            text(series, 5, StudyUID(p));
            sqlite3_bind_int64(series, 6, p + 1);
            ok = ok && run(series);
            for (int i = 0; ok && i < kImages; ++i)
            {
                sqlite3_bind_int64(image, 1, ++imageKey);
                text(image, 2, SopUID(p, s, i));
                sqlite3_bind_int64(image, 3, i + 1);
                text(image, 4, folder + "/" + SopUID(p, s, i));
                text(image, 5, "ID" + number);
                sqlite3_bind_int64(image, 6, seriesKey);
                ok = ok && run(image);
            }
        }
    }
    for (sqlite3_stmt* s : {patient, study, series, image})
        sqlite3_finalize(s);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The same images as files: a template written once by pydicom, its fixed-width UID parts replaced.
bool MakeDcmtkArea()
{
    const fs::path source = g_folder / "source", area = g_folder / "area";
    fs::create_directories(source);
    fs::create_directories(area);
    const std::string templ = (g_folder / "template.dcm").string();
    const std::string script = R"(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
ds = Dataset()
ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
ds.SOPInstanceUID = sys.argv[2] + ".4.PPPPPP.SSSS.IIII"
ds.StudyInstanceUID = sys.argv[2] + ".2.PPPPPP"
ds.SeriesInstanceUID = sys.argv[2] + ".3.PPPPPP.SSSS"
ds.PatientName = "NAME^PPPPPP"
ds.PatientID = "IDPPPPPP"
ds.StudyDate = "20200101"
ds.Modality = "CT"
ds.SeriesNumber = "1"
ds.InstanceNumber = "1"
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = ds.SOPClassUID
meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.file_meta = meta
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)";
    if (RunQuiet({"/usr/bin/python3", "-W", "ignore", "-c", script, templ, R}) != 0) return false;
    std::ifstream in(templ, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto replace = [](std::string text, const std::string& from, const std::string& to)
    {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    std::vector<std::string> files;
    for (int p = 0; p < g_dcmtkPatients; ++p)
        for (int s = 0; s < kSeries; ++s)
            for (int i = 0; i < kImages; ++i)
            {
                const std::string path = (source / (std::to_string(files.size()) + ".dcm")).string();
                std::ofstream(path, std::ios::binary) << replace(
                    replace(replace(bytes, "PPPPPP", PatientNumber(p)), "SSSS", std::to_string(1000 + s)),
                    "IIII", std::to_string(1000 + i));
                files.push_back(path);
            }
    for (size_t first = 0; first < files.size(); first += 200)
    {
        std::vector<std::string> argv = {"dcmqridx", area.string()};
        for (size_t i = first; i < std::min(files.size(), first + 200); ++i)
            argv.push_back(files[i]);
        if (RunQuiet(argv) != 0) return false;
    }
    // The storage area may hold every study of the subset.
    for (int attempt = 0; attempt < 3 && g_port < 0; ++attempt)
    {
        const int port = nettest::FreePort();
        std::ofstream(g_folder / "qr.cfg")
            << "NetworkTCPPort = " << port
            << "\nMaxPDUSize = 65536\nMaxAssociations = 16\nHostTable BEGIN\n"
               "HostTable END\nVendorTable BEGIN\nVendorTable END\nAETable BEGIN\n"
               "QRSCP "
            << area.string() << " R (" << g_dcmtkPatients + 10 << ", 1024mb) ANY\nAETable END\n";
        g_qr = nettest::Spawn({"dcmqrscp", "-c", (g_folder / "qr.cfg").string(), std::to_string(port)});
        const int fd = nettest::Connect(port, 5000);
        if (fd >= 0) g_port = port;
        nettest::Close(fd);
        if (g_port < 0) nettest::Stop(g_qr);
    }
    return g_port > 0;
}

// The identifiers both sides are asked: one study by its UID, and the images of one of its series.
int Target()
{
    return g_dcmtkPatients / 2;
}

std::vector<std::pair<std::string, std::string>> StudyKeys()
{
    return {{"QueryRetrieveLevel", "STUDY"},
            {"StudyInstanceUID", StudyUID(Target())},
            {"PatientName", ""},
            {"PatientID", ""},
            {"StudyDate", ""},
            {"StudyTime", ""},
            {"AccessionNumber", ""},
            {"StudyID", ""}};
}

std::vector<std::pair<std::string, std::string>> ImageKeys()
{
    return {{"QueryRetrieveLevel", "IMAGE"},
            {"StudyInstanceUID", StudyUID(Target())},
            {"SeriesInstanceUID", SeriesUID(Target(), 2)},
            {"SOPInstanceUID", ""},
            {"InstanceNumber", ""}};
}

MCNetFieldArray Identifier(const std::vector<std::pair<std::string, std::string>>& keys)
{
    static const std::map<std::string, std::pair<unsigned short, unsigned short>> tags = {
        {"QueryRetrieveLevel", {0x0008, 0x0052}}, {"StudyInstanceUID", {0x0020, 0x000D}},
        {"SeriesInstanceUID", {0x0020, 0x000E}},  {"SOPInstanceUID", {0x0008, 0x0018}},
        {"PatientName", {0x0010, 0x0010}},        {"PatientID", {0x0010, 0x0020}},
        {"StudyDate", {0x0008, 0x0020}},          {"StudyTime", {0x0008, 0x0030}},
        {"AccessionNumber", {0x0008, 0x0050}},    {"StudyID", {0x0020, 0x0010}},
        {"InstanceNumber", {0x0020, 0x0013}}};
    MCNetFieldArray identifier;
    for (const auto& [keyword, value] : keys)
    {
        MCNetField field;
        const auto tag = tags.at(keyword);
        field.AddText(tag.first, tag.second, value.c_str());
        identifier.Add(field);
    }
    return identifier;
}

void Ours(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& keys,
          size_t expected, const char* name)
{
    const bool full = state.range(0) == 1;
    const std::string& database = full ? g_full : g_subset;
    DNL_InitDBase(database.c_str(), (g_folder / "images").c_str());
    MCNetFieldArray identifier = Identifier(keys);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::vector<MCNetFieldArray> answers;
        SearchDatabase(identifier, answers, nullptr);
        if (answers.size() != expected)
        {
            state.SkipWithError("wrong number of answers");
            return;
        }
        benchmark::DoNotOptimize(answers.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_times[std::string(name) + (full ? " ours, 100,000 rows" : " ours, subset")] =
        seconds / double(state.iterations());
    state.SetLabel(full ? "100,000 image rows" : "dcmqrscp's subset");
}

void Dcmtk(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& keys,
           size_t expected, const char* name)
{
    std::vector<std::string> argv = {"findscu", "-S", "-aec", "QRSCP", "localhost", std::to_string(g_port)};
    for (const auto& [keyword, value] : keys)
        argv.insert(argv.end(), {"-k", value.empty() ? keyword : keyword + "=" + value});
    const std::string log = (g_folder / "findscu.log").string();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (RunQuiet(argv, log) != 0)
        {
            state.SkipWithError("findscu failed");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // findscu logs each answer's data set; the last run's answers are counted by their level key.
    std::ifstream in(log);
    size_t answers = 0;
    for (std::string line; std::getline(in, line);)
        answers += line.find(expected == 1 ? "(0020,000d)" : "(0008,0018)") != std::string::npos;
    if (answers != expected) state.SkipWithError("dcmqrscp gave another number of answers");
    g_times[std::string(name) + " dcmqrscp, subset"] = seconds / double(state.iterations());
    state.SetLabel("findscu to dcmqrscp");
}

void BM_StudyLevelOurs(benchmark::State& state)
{
    Ours(state, StudyKeys(), 1, "STUDY");
}
BENCHMARK(BM_StudyLevelOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyLevelDcmqrscp(benchmark::State& state)
{
    Dcmtk(state, StudyKeys(), 1, "STUDY");
}
BENCHMARK(BM_StudyLevelDcmqrscp)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_ImageLevelOurs(benchmark::State& state)
{
    Ours(state, ImageKeys(), kImages, "IMAGE");
}
BENCHMARK(BM_ImageLevelOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageLevelDcmqrscp(benchmark::State& state)
{
    Dcmtk(state, ImageKeys(), kImages, "IMAGE");
}
BENCHMARK(BM_ImageLevelDcmqrscp)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const char* patients = std::getenv("QM_BENCH_DCMTK_PATIENTS"))
        g_dcmtkPatients = std::max(2, std::min(kPatients, std::atoi(patients)));
    char tmpl[] = "/tmp/bench_db_query_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_folder = tmpl;
    fs::create_directories(g_folder / "images");
    g_full = (g_folder / "full.db").string();
    g_subset = (g_folder / "subset.db").string();
    int status = 0;
    if (!MakeDatabase(g_full, kPatients) || !MakeDatabase(g_subset, g_dcmtkPatients))
    {
        std::fprintf(stderr, "cannot make the study databases\n");
        status = 1;
    }
    else if (!MakeDcmtkArea())
    {
        std::fprintf(stderr,
                     "cannot index the files for dcmqrscp or start it (DCMTK and pydicom are needed)\n");
        status = 1;
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks();
        std::printf("\nmean time per C-FIND (dcmqrscp holds %d patients, %d images):\n", g_dcmtkPatients,
                    g_dcmtkPatients * kSeries * kImages);
        for (const auto& [name, seconds] : g_times)
            std::printf("  %-32s %8.3f ms\n", name.c_str(), seconds * 1e3);
    }
    benchmark::Shutdown();
    nettest::Stop(g_qr);
    fs::remove_all(g_folder);
    return status;
}

// Shared helpers of the media directory tests: files made with pydicom, tree listings in the form
// the pydicom walker prints, and that walker.
#pragma once

#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "TestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dicomdirtest
{
inline std::string FixtureScript()
{
    return std::string(QM_FIXTURE_DIR) + "/dicomdir/make_files.py";
}

// Writes the files of the specs ("relpath|Key=value|...") under folder; true when pydicom succeeded.
inline bool MakeFiles(const std::string& folder, const std::vector<std::string>& specs)
{
    std::vector<std::string> argv{testsupport::kPython, FixtureScript(), folder};
    argv.insert(argv.end(), specs.begin(), specs.end());
    const auto r = testsupport::Run(argv);
    return r.exitCode == 0;
}

// One line per record: the keys of the record and its ancestors, sorted, so that two readers can be
// compared however they order siblings.
inline std::vector<std::string> TreeLines(const CDicomDir& dir)
{
    std::vector<std::string> lines;
    for (unsigned long p = 0; p < dir.GetPatientCount(); ++p)
    {
        const CDicomDirPatient* patient = dir.GetPatient(p);
        const std::string pl = "PATIENT " + std::string(patient->GetPatientID());
        lines.push_back(pl);
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            const CDicomDirStudy* study = patient->GetStudy(s);
            const std::string sl = pl + "|STUDY " + std::string(study->GetStudyInstanceUID());
            lines.push_back(sl);
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            {
                const CDicomDirSeries* series = study->GetSeries(r);
                const std::string rl = sl + "|SERIES " + std::string(series->GetSeriesInstanceUID()) + " " +
                                       std::string(series->GetModality());
                lines.push_back(rl);
                for (unsigned long i = 0; i < series->GetFileCount(); ++i)
                    lines.push_back(rl + "|IMAGE " + std::string(series->GetFileName(i)));
            }
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// pydicom's view of a DICOMDIR (records linked by their offsets), in the form of TreeLines.
inline const char* kPydicomWalker = R"PY(
import sys, warnings
warnings.simplefilter("ignore")
import pydicom
ds = pydicom.dcmread(sys.argv[1], force=True)
def key(r):
    t = r.DirectoryRecordType.strip()
    if t == "PATIENT": return t + " " + str(r.get("PatientID", ""))
    if t == "STUDY": return t + " " + str(r.get("StudyInstanceUID", ""))
    if t == "SERIES": return t + " " + str(r.get("SeriesInstanceUID", "")) + " " + str(r.get("Modality", ""))
    f = r.get("ReferencedFileID", "")
    return "IMAGE " + ("/".join(f) if isinstance(f, pydicom.multival.MultiValue) else str(f))
def walk(recs, prefix):
    for r in recs:
        line = prefix + key(r)
        print(line)
        walk(getattr(r, "children", []), line + "|")
walk(ds.patient_records, "")
)PY";

inline std::vector<std::string> PydicomLines(const std::string& dicomdir)
{
    const auto r = testsupport::Run({testsupport::kPython, "-c", kPydicomWalker, dicomdir});
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < r.out.size())
    {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos) end = r.out.size();
        if (end > start) lines.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
} // namespace dicomdirtest

// Hands out new Study, Series and SOP Instance UIDs for files on disc so that files that belonged
// together still do: one new Study UID per study, one new Series UID per series, and within a series
// SOP Instance UIDs "<base>.1", "<base>.2", ... from one base of its own. Needs no window.
#pragma once

#include "CStringA.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CDicomDir;
class CDicomHeader;

class UIDRemapper
{
  public:
    // The new identity of one file.
    struct Identity
    {
        CStringA study, series, instance;
    };

    // One file of a plan: its full path and its new identity.
    struct Planned
    {
        CStringA path;
        Identity uids;
    };

    // Which of the three identifiers a caller replaces.
    struct Which
    {
        bool study = true, series = true, instance = true;
    };

    // The next identity in the series `seriesKey` of the study `studyKey`: the first call for a study
    // makes its UID (study root), the first for a series its UID (series root) and base (SOP instance
    // root); every call numbers the series' next instance. The keys are the caller's (the files' own
    // Study and Series UIDs serve); a series key belongs to one study key. An empty key groups nothing:
    // that call gets a study, or a series and base, of its own. The roots are read from CDicom when each
    // UID is made.
    Identity next(const CStringA& studyKey, const CStringA& seriesKey);

    // New identities for every file of the tree, in its order: patient by patient, study by study,
    // series by series, file by file (by Instance Number where the tree was built from files). A study
    // is known by its patient's name and ID and its Study Instance UID; a series by its study, its
    // Series Instance UID and, where the tree split one series into several (one series per ultrasound
    // or mammography file, multi-frame files), its place among them. So one remapper given the trees of
    // several folders still gives a study or series that spans them one new UID.
    std::vector<Planned> planTree(const CDicomDir& tree);

    // The same for a list of files: they are grouped into a tree (headers read; unreadable files and
    // DICOMDIRs stay out) under the user's series-splitting options, then planned. A file of the list
    // that is not in the plan could not be read.
    std::vector<Planned> planFiles(const std::vector<CStringA>& paths);

    // A plan as a lookup by path, for callers that keep their own file order.
    static std::unordered_map<std::string, Identity> byPath(const std::vector<Planned>& plan);

    // Writes the chosen identifiers into the header: (0020,000D), (0020,000E), and (0008,0018) together
    // with (0002,0003) when the header has the file meta group (a file with the Part 10 preamble).
    // Elements the header lacks are inserted in order.
    static void apply(CDicomHeader& header, const Identity& uids, Which which);
    static void apply(CDicomHeader& header, const Identity& uids)
    {
        apply(header, uids, Which{true, true, true});
    }

  private:
    struct Series
    {
        CStringA uid, base;
        unsigned long count = 0;
    };
    std::map<std::string, CStringA> m_studies;
    std::map<std::string, Series> m_series;
};

// Editing the headers of open files in memory through the header editor: the current file, the files
// of the active series, of its study or of its patient (the scouts included), the elements several
// chosen files share, and the review of the current file against the header it was opened with. The
// series model applies the user's changes with undo steps; nothing is written to disk.
#pragma once

#include "SeriesScopes.h"

#include <memory>
#include <vector>

class CDicomFile;
class CDicomSeries;

class HeaderEditing
{
  public:
    // Every element of the file but its pixel data (an MPEG file's copy keeps its stream element
    // group but not Pixel Data itself); no frame images.
    static std::unique_ptr<CDicomFile> editCopy(CDicomFile* file);
    // The edit copy of the first file without every top-level element some other file lacks or holds
    // with another value (same VR, length and bytes): what all of them share. Null for no file.
    static std::unique_ptr<CDicomFile> commonElementCopy(const std::vector<CDicomFile*>& files);
    // The header editor run modally over the header; true after OK (the header then holds the edit).
    static bool runEditor(CDicomFile* header);

    // The elements the files share, edited; the additions and changes are merged into every file (no
    // element is removed, no undo step kept). False for no file or after Cancel.
    static bool editFiles(const std::vector<CDicomFile*>& files);

    // The active series' current file. True after OK, when the edit was applied.
    static bool editCurrentFile(CDicomSeries* active);
    // Every file of the active series, the change also applied to its scout.
    static bool editSeries(CDicomSeries* active);
    // Every file of the active series' study (or patient): the open series of the scope that have a
    // current file, each followed by its scout. `scope` is Study or Patient.
    static bool editGroup(const std::vector<CDicomSeries*>& open, CDicomSeries* active, SeriesScope scope);
    // The series of editGroup in their order, scouts right after their series, each once.
    static std::vector<CDicomSeries*> listedSeries(const std::vector<CDicomSeries*>& open,
                                                   CDicomSeries* active, SeriesScope scope);
    // The current file as the active frame's file was opened, beside its present header.
    static void reviewModifications(CDicomSeries* active);
};

/*
 * Edits and compares DICOM headers on copies, so Cancel leaves the open files as they were.
 * editCopy strips the pixel data, commonElementCopy reduces a set of files to what they share, and
 * runEditor lets the user change the result in place. After OK, the current-file and series or
 * group commands pass the edit to the series model, while editFiles merges it into each file
 * directly. The review command uses the same kind of copy to set the present header beside the
 * original one.
 */
#include "HeaderEditing.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "NSCompareFiles.h"
#include "NSDicomHeaderEditor.h"

#include <algorithm>

namespace
{
// A null series gives an empty list and null files are left out, so callers can use each entry
// without a test.
std::vector<CDicomFile*> FilesOf(CDicomSeries* series)
{
    std::vector<CDicomFile*> files;
    for (unsigned long i = 0; series && i < series->GetDicomFileCount(); ++i)
        if (CDicomFile* file = series->GetDicomFile(i)) files.push_back(file);
    return files;
}

// The copy shown to the user and the untouched copy the series model compares it with, so that each
// file gets only what the user changed.
bool EditShared(const std::vector<CDicomFile*>& files, const std::vector<CDicomSeries*>& targets)
{
    std::unique_ptr<CDicomFile> after = HeaderEditing::commonElementCopy(files);
    if (!after) return false;
    // Must be taken before the editor runs: the edit changes `after` in place, and a later copy
    // would show no difference to apply.
    auto before = std::make_unique<CDicomFile>(after.get(), false);
    if (!HeaderEditing::runEditor(after.get())) return false;
    // Each target gets the same before and after pair, including a scout whose files were not
    // among those compared.
    for (CDicomSeries* series : targets)
        series->Modify(before.get(), after.get());
    return true;
}
} // namespace

std::unique_ptr<CDicomFile> HeaderEditing::editCopy(CDicomFile* file)
{
    if (!file) return nullptr;
    auto copy = std::make_unique<CDicomFile>(file, false);
    copy->RemoveTag(0x7FE0, 0x0010);
    // The group length goes too, since it would describe pixel data the copy no longer has.
    copy->RemoveTag(0x7FE0, 0x0000);
    return copy;
}

// Only the first file's elements are walked, because one it lacks cannot be shared by all. Three
// files with the same patient name and instance numbers 1, 2 and 3 keep the name and lose the
// number. A single file keeps everything, while a null entry after the first counts as lacking
// every element and so empties the copy.
std::unique_ptr<CDicomFile> HeaderEditing::commonElementCopy(const std::vector<CDicomFile*>& files)
{
    if (files.empty() || !files.front()) return nullptr;
    std::unique_ptr<CDicomFile> common = editCopy(files.front());
    // Collected first and removed after the loop, because removing an element while iterating over
    // the same copy could invalidate the iteration.
    std::vector<std::pair<unsigned short, unsigned short>> differing;
    for (const CDicomTag* tag : *common)
    {
        if (!tag) continue;
        const bool shared =
            std::all_of(files.begin() + 1, files.end(),
                        [tag](CDicomFile* other)
                        {
                            const CDicomTag* held =
                                other ? other->GetTag(tag->GetGroup(), tag->GetElement()) : nullptr;
                            return held && CDicomTag::IsEqualTags(tag, held);
                        });
        if (!shared) differing.emplace_back(tag->GetGroup(), tag->GetElement());
    }
    for (const auto& [group, element] : differing)
        common->RemoveTag(group, element);
    return common;
}

bool HeaderEditing::runEditor(CDicomFile* header)
{
    if (!header) return false;
    NSDicomHeaderEditor editor;
    editor.setDicomFile(header);
    return editor.runModal() != 0;
}

bool HeaderEditing::editFiles(const std::vector<CDicomFile*>& files)
{
    std::unique_ptr<CDicomFile> common = commonElementCopy(files);
    if (!common || !runEditor(common.get())) return false;
    // Elements that differ between the files are absent from the common copy, so the merge does
    // not level them to one value.
    for (CDicomFile* file : files)
        if (file) file->ModifyFile(common.get(), false);
    return true;
}

bool HeaderEditing::editCurrentFile(CDicomSeries* active)
{
    std::unique_ptr<CDicomFile> copy = editCopy(active ? active->GetDicomFile() : nullptr);
    if (!copy || !runEditor(copy.get())) return false;
    // A copy exists only when active was not null, so no further test is needed here.
    active->ModifyCurrentFile(copy.get());
    return true;
}

bool HeaderEditing::editSeries(CDicomSeries* active)
{
    if (!active || !active->GetDicomFile()) return false;
    std::vector<CDicomSeries*> targets{active};
    // The scout receives the change, but its files take no part in deciding which elements are
    // shared: only those of the active series do.
    if (CDicomSeries* scout = active->GetScoutSeries()) targets.push_back(scout);
    return EditShared(FilesOf(active), targets);
}

// Two open series A and B with the same scout S are listed as A, S, B: the first place counts.
// Without this, editGroup would apply one edit to S twice.
std::vector<CDicomSeries*> HeaderEditing::listedSeries(const std::vector<CDicomSeries*>& open,
                                                       CDicomSeries* active, SeriesScope scope)
{
    std::vector<CDicomSeries*> listed;
    auto add = [&listed](CDicomSeries* series)
    {
        if (series && std::find(listed.begin(), listed.end(), series) == listed.end())
            listed.push_back(series);
    };
    for (CDicomSeries* series : SeriesOfScope(open, active, scope))
    {
        // A series without a current file is left out together with its scout.
        if (!series->GetDicomFile()) continue;
        add(series);
        add(series->GetScoutSeries());
    }
    return listed;
}

bool HeaderEditing::editGroup(const std::vector<CDicomSeries*>& open, CDicomSeries* active, SeriesScope scope)
{
    if (!active) return false;
    const std::vector<CDicomSeries*> listed = listedSeries(open, active, scope);
    // Unlike in editSeries, the scouts' files are compared too, so an element a scout lacks or
    // holds differently is not offered for editing.
    std::vector<CDicomFile*> files;
    for (CDicomSeries* series : listed)
        for (CDicomFile* file : FilesOf(series))
            files.push_back(file);
    std::vector<CDicomSeries*> targets;
    // A listed scout may hold no file; only series with a first file are changed.
    for (CDicomSeries* series : listed)
        if (series->GetDicomFile(0)) targets.push_back(series);
    return EditShared(files, targets);
}

void HeaderEditing::reviewModifications(CDicomSeries* active)
{
    // Files added one by one get their headers of record only when first needed; unedited, they are
    // what the files hold now.
    if (active) active->KeepOriginalHeaders();
    CDicomFrame* frame = active ? active->GetFrame() : nullptr;
    CDicomHeader* original = frame ? frame->GetOriginalDicomHeader() : nullptr;
    if (!original) return;
    std::unique_ptr<CDicomFile> now = editCopy(active->GetDicomFile());
    if (!now) return;
    auto then = std::make_unique<CDicomFile>(original);
    // The original side is built from a header alone, so it is given the present file's path and
    // both sides name the same file.
    then->SetPathFileName(now->GetPathFileName());
    NSReviewModifications review;
    // Both copies exist before either is released, so the early returns above leak nothing. After
    // release() this function no longer frees them.
    review.setFirstFile(then.release());
    review.setSecondFile(now.release());
    review.runModal();
}

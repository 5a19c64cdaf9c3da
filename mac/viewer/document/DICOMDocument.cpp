/*
 * Owns the open series as a list of wrappers and marks the active one by its index, with -1 for
 * none. Opening builds a wrapper, refuses it when it has no frames, evens out its limits and
 * appends it; making it active is a separate call. Closing takes the wrapper out, corrects the
 * index and destroys the series before unused DICOMDIR trees are deleted. That order matters,
 * because a tree counts as used while a living series or a TreeHold refers to it.
 */
#include "DICOMDocument.h"

#include "Application.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "COpenSeriesRegistry.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSUtilities.h"
#include "ModalWaitSession.h"
#include "NSWaitMessage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <set>

namespace
{
// Image Type words that mark a scout (localizer) image.
bool IsScoutImageType(CDicomFile* file)
{
    if (!file) return false;
    CStringA type = file->GetImageType();
    // The search words are lower case and matched anywhere in the text, so
    // "ORIGINAL\PRIMARY\LOCALIZER" counts as a scout.
    type.MakeLower();
    static constexpr std::array<const char*, 4> words = {"localizer", "scout", "scanogram", "topogram"};
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return type.Find(w) >= 0; });
}
} // namespace

DICOMDocument::~DICOMDocument()
{
    clear();
}

void DICOMDocument::PrepareSeries(CDicomSeries* series)
{
    // Only 16-bit images without a palette get 100; 8-bit images and 16-bit palette images get 10.
    // Without a first image the tolerance stays as it was.
    if (MCImage* image = series->GetImage(0))
        series->SetSelectionTolerance(image->GetImageBitCount() == 16 && !image->IsPaletteColor() ? 100 : 10);
    CDicomFrame* first = series->GetFrame(0);
    if (!first) return;
    // Every frame allows the widest window range any frame allows, so the level/window tools behave
    // alike on all of them.
    int maxCenter = first->GetMaxCenter(), minCenter = first->GetMinCenter();
    // Frame 0 supplies the starting values, so the first loop begins at 1. Frames with width
    // limits 1 to 4000 and 10 to 2500 all end up with 1 to 4000. Writing needs a second loop,
    // since the limits are final only after the last frame.
    int maxWidth = first->GetMaxWidth(), minWidth = first->GetMinWidth();
    const unsigned long count = series->GetFrameCount();
    for (unsigned long i = 1; i < count; ++i)
        if (CDicomFrame* frame = series->GetFrame(i))
        {
            maxCenter = std::max(maxCenter, frame->GetMaxCenter());
            minCenter = std::min(minCenter, frame->GetMinCenter());
            maxWidth = std::max(maxWidth, frame->GetMaxWidth());
            minWidth = std::min(minWidth, frame->GetMinWidth());
        }
    for (unsigned long i = 0; i < count; ++i)
        if (CDicomFrame* frame = series->GetFrame(i))
        {
            frame->SetMaxCenter(maxCenter);
            frame->SetMinCenter(minCenter);
            frame->SetMaxWidth(maxWidth);
            frame->SetMinWidth(minWidth);
        }
}

DICOMSeries* DICOMDocument::openFile(const NSString& path)
{
    DICOMSeries::FileRead read;
    if (!DICOMSeries::prepareFileRead(path, read)) return nullptr;
    DICOMSeries::readFile(read);
    return openReadFile(read);
}

DICOMSeries* DICOMDocument::openReadFile(DICOMSeries::FileRead& read)
{
    auto series = std::make_unique<DICOMSeries>();
    // A file that reads well but yields no frames is refused too, so nothing empty gets into the
    // list this way.
    if (!series->openReadFile(read) || !series->getDICOMSeries() ||
        series->getDICOMSeries()->GetFrameCount() == 0)
    {
        series->clear();
        return nullptr;
    }
    PrepareSeries(series->getDICOMSeries());
    // The returned pointer survives later growth of the vector, which moves the unique_ptrs but
    // not the series they own. It ends when the series is closed.
    m_vcSeries.push_back(std::move(series));
    return m_vcSeries.back().get();
}

DICOMSeries* DICOMDocument::openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir,
                                                                                unsigned long patient,
                                                                                unsigned long study,
                                                                                unsigned long record)
{
    return openReadSeries(DICOMSeries::readSeries(dir, patient, study, record));
}

DICOMSeries* DICOMDocument::openReadSeries(std::unique_ptr<CDicomSeries> read)
{
    auto series = std::make_unique<DICOMSeries>();
    if (!series->openReadSeries(std::move(read)) || !series->getDICOMSeries() ||
        series->getDICOMSeries()->GetFrameCount() == 0)
    {
        series->clear();
        return nullptr;
    }
    // Taken before the wrapper is moved into the list, which leaves the local pointer empty.
    CDicomSeries* core = series->getDICOMSeries();
    PrepareSeries(core);
    m_vcSeries.push_back(std::move(series));
    // Runs only when the series came without a scout. The series is already in the list by now, so
    // the search has to skip it.
    if (!core->GetScoutSeries()) searchForScoutSeries(core);
    return m_vcSeries.back().get();
}

void DICOMDocument::addSeries(DICOMSeries* series)
{
    // The list owns the wrapper from here on: the caller must neither delete it nor add it twice.
    // Limits are not prepared, since the wrapper may still be empty.
    if (series) m_vcSeries.emplace_back(series);
}

void DICOMDocument::searchForScoutSeries(CDicomSeries* series)
{
    if (!series || !series->IsCTModality() || !series->GetDicomFile()) return;
    // This decides the direction of the link. A new topogram is offered to the other series of its
    // study, while a new axial series is offered the scouts already open.
    const bool isScout = IsScoutImageType(series->GetDicomFile());
    for (const auto& wrapper : m_vcSeries)
    {
        // A wrapper added through addSeries may have no core series yet, hence the null test
        // below.
        CDicomSeries* other = wrapper->getDICOMSeries();
        if (!other || other == series || !series->IsTheSameStudy(*other)) continue;
        if (!isScout)
        {
            // Every scout of the study is offered in turn; the core keeps the one it accepts last.
            if (IsScoutImageType(other->GetDicomFile())) series->SelectScoutLocalizer(other);
        }
        else
            other->SelectScoutLocalizer(series);
    }
}

DICOMSeries* DICOMDocument::getSeries(uint64_t index) const
{
    return index < m_vcSeries.size() ? m_vcSeries[index].get() : nullptr;
}

DICOMSeries* DICOMDocument::getSeries() const
{
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    return m_nActiveSeries < 0 ? nullptr : getSeries(uint64_t(m_nActiveSeries));
}

DICOMSeries* DICOMDocument::getSeriesOfID(unsigned long id) const
{
    for (const auto& series : m_vcSeries)
        if (series->getSeriesID() == id) return series.get();
    return nullptr;
}

bool DICOMDocument::isTheActiveSeries(const DICOMSeries* series) const
{
    return series && series == getSeries();
}

bool DICOMDocument::setActiveSeries(int32_t index)
{
    // The slider is updated only when the index changes, but the pane is redrawn on each call,
    // even for the same index.
    if (index != m_nActiveSeries)
    {
        m_nActiveSeries = index;
        if (m_pDelegate) m_pDelegate->updateFrameSlider();
    }
    if (!m_pDelegate) return false;
    const int tab = m_pDelegate->getSelectedTab();
    m_pDelegate->redrawPane();
    if (index < 0 || tab != 2) return false;
    CDicomSeries* series =
        getSeries(uint64_t(index)) ? getSeries(uint64_t(index))->getDICOMSeries() : nullptr;
    // A single frame makes no volume, and a series that has both reconstructions is not computed
    // again. If just one of them exists, the work is done.
    if (!series || series->GetFrameCount() < 2 || (series->GetXZSeries() && series->GetYZSeries()))
        return false;
    NSWaitMessage wait;
    wait.setMessageString(QStringLiteral("Creating coronal and sagittal volumes"));
    {
        // The inner block limits the modal session to the computation, so it is over before the
        // caller continues.
        ModalWaitSession session(wait);
        if (QWidget* window = wait.window()) window->activateWindow();
        series->CreateCoronalAndSagittalSeries(false);
    }
    return true;
}

void DICOMDocument::setActiveSeriesFromID(unsigned long id)
{
    // An id that no open series has leaves the active series unchanged.
    for (size_t i = 0; i < m_vcSeries.size(); ++i)
        if (m_vcSeries[i]->getSeriesID() == id) setActiveSeries(int32_t(i));
}

unsigned long DICOMDocument::getStudyFrames() const
{
    const DICOMSeries* active = getSeries();
    CDicomSeries* core = active ? active->getDICOMSeries() : nullptr;
    if (!core || m_vcSeries.empty()) return 0;
    unsigned long frames = 0;
    for (const auto& wrapper : m_vcSeries)
    {
        CDicomSeries* other = wrapper->getDICOMSeries();
        // Series of 20 and 30 frames in the active study give 50; one without an image adds
        // nothing.
        if (other && core->IsTheSameStudy(*other) && other->GetImage()) frames += other->GetFrameCount();
    }
    return frames;
}

namespace
{
// The trees held for jobs (DICOMDocument::TreeHold), one entry per hold.
std::multiset<CDicomDir*>& HeldTrees()
{
    // A multiset, because two jobs may hold the same tree: when one hold ends, the other entry
    // still protects it.
    static std::multiset<CDicomDir*> held;
    return held;
}

// The open series' trees, and after them the held ones, as the keeper asks for them.
class SeriesAndHeldTrees : public COpenSeriesRegistry
{
  public:
    SeriesAndHeldTrees()
        : m_series(CDicomSeries::GetOpenSeries()), m_held(HeldTrees().begin(), HeldTrees().end())
    {
    }
    unsigned long GetOpenSeriesCount() const override
    {
        return m_series.GetOpenSeriesCount() + (unsigned long)m_held.size();
    }
    CDicomDir* GetDicomDir(unsigned long i) const override
    {
        // Indexes run through the open series first. With 3 open series and 2 held trees, index 3
        // is the first held tree, 4 the second and 5 gives null.
        const unsigned long open = m_series.GetOpenSeriesCount();
        if (i < open) return m_series.GetDicomDir(i);
        return i - open < m_held.size() ? m_held[i - open] : nullptr;
    }

  private:
    const COpenSeriesRegistry& m_series;
    std::vector<CDicomDir*> m_held;
};
} // namespace

DICOMDocument::TreeHold::TreeHold(CDicomDir* dir) : m_pDir(dir)
{
    if (m_pDir) HeldTrees().insert(m_pDir);
}

DICOMDocument::TreeHold::~TreeHold()
{
    if (!m_pDir) return;
    // Erasing through the iterator removes one entry; erasing by value would drop the holds of
    // other jobs on the same tree as well.
    const auto it = HeldTrees().find(m_pDir);
    if (it != HeldTrees().end()) HeldTrees().erase(it);
}

void DICOMDocument::DeleteUnusedDicomDirs()
{
    // The registry lists exactly the series still alive, so a tree another owner's series uses stays;
    // so does a tree a job is busy with.
    theAppl.DeleteUnusedDicomDirs(SeriesAndHeldTrees());
}

// With series 2 active, closing 0 makes the active index 1, and closing 2 makes it 1 as well.
// Closing 0 while it is active gives -1, no active series. DICOMDIR trees are not touched here;
// closeSeries deals with them afterwards.
void DICOMDocument::closeSeriesOfNumber(int32_t index)
{
    if (index < 0 || uint64_t(index) >= m_vcSeries.size()) return;
    // Moved out first, so that the series outlives its list entry and is cleared only when list
    // and index agree again.
    std::unique_ptr<DICOMSeries> series = std::move(m_vcSeries[size_t(index)]);
    m_vcSeries.erase(m_vcSeries.begin() + index);
    // The active index keeps naming the series it named; the closed active one hands over to the one
    // before it.
    if (index == m_nActiveSeries)
        m_nActiveSeries = index - 1;
    else if (index < m_nActiveSeries)
        --m_nActiveSeries;
    series->clear();
}

void DICOMDocument::closeSeries(DICOMSeries* series)
{
    const auto it = std::find_if(m_vcSeries.begin(), m_vcSeries.end(),
                                 [series](const auto& held) { return held.get() == series; });
    if (it == m_vcSeries.end()) return;
    closeSeriesOfNumber(int32_t(it - m_vcSeries.begin()));
    // The wrapper is destroyed when the call above returns, so its series no longer keeps a tree
    // in use.
    DeleteUnusedDicomDirs();
}

void DICOMDocument::clear()
{
    for (const auto& series : m_vcSeries)
        series->clear();
    m_vcSeries.clear();
    m_nActiveSeries = -1;
    // Comes last, when the document's own series are gone and only holds or series of other owners
    // can keep a tree.
    DeleteUnusedDicomDirs();
}

bool DICOMDocument::canUndo() const
{
    const DICOMSeries* active = getSeries();
    CDicomFrame* frame = active && active->getDICOMSeries() ? active->getDICOMSeries()->GetFrame() : nullptr;
    return frame && frame->CanUndo();
}

bool DICOMDocument::canRedo() const
{
    const DICOMSeries* active = getSeries();
    CDicomFrame* frame = active && active->getDICOMSeries() ? active->getDICOMSeries()->GetFrame() : nullptr;
    return frame && frame->CanRedo();
}

void DICOMDocument::undo()
{
    DICOMSeries* active = getSeries();
    if (!active || !active->getDICOMSeries()) return;
    active->getDICOMSeries()->Undo();
    // The undone edit may have changed the picture, so the thumbnail is made again.
    active->createThumbnail();
}

void DICOMDocument::redo()
{
    DICOMSeries* active = getSeries();
    if (!active || !active->getDICOMSeries()) return;
    active->getDICOMSeries()->Redo();
    active->createThumbnail();
}

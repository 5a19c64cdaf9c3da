// The annotations and measurements of a file's frames put into the copy of the file being written, and
// telling whether a series carries any.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CStoredAnnotationBlock.h"
#include "FrontEndServices.h"
#include "TransferSyntaxUIDs.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Block = CStoredAnnotationBlock;
using TransferSyntaxUID::kExplicitLittle;

// The root item: who wrote the block, then one item per written frame in the order written.
std::unique_ptr<CDicomTag> BuildRootItem(const std::vector<CDicomFrame*>& frames)
{
    std::unique_ptr<CDicomTag> root = Block::NewItem();
    Block::AddString(*root, 0x0008, 0x0070, "LO", Block::kMaker);
    Block::AddString(*root, 0x0008, 0x1090, "LO", g_strApplicationName);
    Block::AddString(*root, 0x0018, 0x1020, "LO", g_strApplicationVersion);
    Block::AddCreator(*root, Block::kObjectGroup);
    std::unique_ptr<CDicomTag> list = Block::NewSequence(Block::kObjectGroup, Block::kFrames);
    for (size_t k = 0; k < frames.size(); ++k)
    {
        std::unique_ptr<CDicomTag> item = Block::NewItem();
        char number[16];
        std::snprintf(number, sizeof number, "%u", unsigned(k));
        Block::AddString(*item, 0x0008, 0x1160, "IS", number);
        Block::AddCreator(*item, Block::kFrameGroup);
        CDicomFrame* frame = frames[k];
        for (CDicomTag* sequence :
             {frame->GetTextSequence(), frame->GetArrowSequence(), frame->GetDistanceSequence(),
              frame->GetAngleSequence(), frame->GetROISequence(), frame->GetPolylineSequence(),
              frame->GetCobbAngleSequence()})
            Block::Append(*item, std::unique_ptr<CDicomTag>(sequence));
        Block::Append(*list, std::move(item));
    }
    Block::Append(*root, std::move(list));
    return root;
}
} // namespace

bool CDicomSeries::StoreAnnotations(CDicomFile* copy, const std::vector<CDicomFrame*>& frames)
{
    if (!copy) return false;
    // Hidden frames count too: what the user only hid is still the file's and stays in it.
    bool store = HasAnnotations();
    for (const CDicomFrame* frame : frames)
        store = store || (frame && frame->HasStoredObjects());
    if (!store || frames.empty())
    {
        // Annotations the user deleted leave the file too.
        Block::Remove(*copy);
        return true;
    }
    for (const CDicomFrame* frame : frames)
        if (!frame) return false;
    if (!Block::Store(*copy, BuildRootItem(frames))) return false;
    if (!copy->IsCompressed()) copy->SetTransferSyntax(kExplicitLittle);
    return true;
}

bool CDicomSeries::HasAnnotations()
{
    const unsigned long count = GetFrameCount();
    for (unsigned long n = 0; n < count; ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (frame && frame->GetDicomFile() && frame->HasStoredObjects()) return true;
    }
    return false;
}

void CDicomSeries::SearchForAnnotations()
{
    bool anyFile = false;
    const unsigned long count = GetFrameCount();
    for (unsigned long n = 0; n < count; ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (!frame || !frame->GetDicomFile()) continue;
        anyFile = true;
        if (frame->HasStoredObjects())
        {
            m_bHadAnnotations = true;
            return;
        }
    }
    if (anyFile) m_bHadAnnotations = false;
}

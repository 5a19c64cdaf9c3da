#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
MCImage* Grey(unsigned width, unsigned height, int fill)
{
    MCImage* image = MCImage::CreateEmptyImage(width, height, 8, 0);
    std::memset(image->GetImageBits(), fill, size_t(width) * height);
    return image;
}

// An edit as the series operations make it: the new image becomes the frame's, then a step records it.
MCImage* Edit(CDicomFrame& frame, int fill, CDicomHeader* header = nullptr)
{
    MCImage* image = Grey(frame.GetWidth(), frame.GetHeight(), fill);
    frame.SetNewImage(image);
    frame.AddToUndoBuffer(image, header);
    return image;
}

} // namespace

TEST(FrameUndo, PushesUndoAndTruncateTheRedoSteps)
{
    CDicomFrame frame(Grey(4, 4, 0));
    EXPECT_EQ(frame.GetUndoCount(), 1);
    EXPECT_EQ(frame.GetUndoPosition(), 0);
    MCImage* one = Edit(frame, 1);
    Edit(frame, 2);
    Edit(frame, 3);
    frame.Undo();
    frame.Undo();
    EXPECT_EQ(frame.GetUndoPosition(), 1);
    EXPECT_EQ(frame.GetImage(), one);
    EXPECT_TRUE(frame.CanRedo());
    MCImage* four = Edit(frame, 4);
    EXPECT_EQ(frame.GetUndoCount(), 3);
    EXPECT_EQ(frame.GetUndoPosition(), 2);
    EXPECT_FALSE(frame.CanRedo());
    EXPECT_EQ(frame.GetImage(), four);
    frame.Undo();
    EXPECT_EQ(frame.GetImage(), one);
}

// [X, empty, X]: after two undos a new edit drops steps 1 and 2; X is still step 0 and on display, so it
// must survive (the sanitizers check the frees).
TEST(FrameUndo, SharedImagesAreFreedOnceAndOnlyWhenUnused)
{
    MCImage* x = Grey(4, 4, 9);
    auto frame = std::make_unique<CDicomFrame>(x);
    frame->AddToUndoBuffer(nullptr, nullptr);
    frame->AddToUndoBuffer(x, nullptr);
    frame->Undo();
    frame->Undo();
    EXPECT_EQ(frame->GetUndoPosition(), 0);
    MCImage* y = Edit(*frame, 5);
    EXPECT_EQ(frame->GetUndoCount(), 2);
    EXPECT_EQ(frame->GetImage(), y);
    frame->Undo();
    EXPECT_EQ(frame->GetImage(), x);
    EXPECT_EQ(x->GetImageBits()[0], 9);
    frame.reset(); // frees x and y once each
}

TEST(FrameUndo, EmptyStepsShowTheNearestEarlierImage)
{
    CDicomFrame frame(Grey(4, 4, 0));
    MCImage* a = frame.GetImage();
    frame.AddToUndoBuffer(nullptr, nullptr); // an edit that left this frame alone
    MCImage* b = Edit(frame, 2);
    frame.AddToUndoBuffer(nullptr, nullptr);
    EXPECT_EQ(frame.GetImage(), b);
    frame.Undo(); // onto b's step: nothing changes
    EXPECT_EQ(frame.GetImage(), b);
    frame.Undo(); // onto the empty step: the frame shows what it showed before b
    EXPECT_EQ(frame.GetUndoPosition(), 1);
    EXPECT_EQ(frame.GetImage(), a);
    frame.Redo();
    EXPECT_EQ(frame.GetImage(), b);
}

TEST(FrameUndo, DepthIsCappedAndTheOldestStepsFold)
{
    CDicomFrame frame(Grey(4, 4, 0));
    const int pushes = int(CDicomFrame::kMaxUndoSteps) + 5;
    frame.AddToUndoBuffer(nullptr, nullptr);
    for (int i = 1; i < pushes; ++i)
        Edit(frame, i);
    EXPECT_EQ(frame.GetUndoCount(), int(CDicomFrame::kMaxUndoSteps));
    EXPECT_EQ(frame.GetUndoPosition(), int(CDicomFrame::kMaxUndoSteps) - 1);
    while (frame.CanUndo())
        frame.Undo();
    // The first kept step shows the newest image among the dropped ones.
    EXPECT_EQ(frame.GetImage()->GetImageBits()[0], pushes - int(CDicomFrame::kMaxUndoSteps));
    EXPECT_NE(frame.GetUndoStep(0)->image, nullptr);
}

TEST(FrameUndo, ClearLeavesOneStepWithThePresentImage)
{
    CDicomFrame frame(Grey(4, 4, 0));
    Edit(frame, 1);
    MCImage* two = Edit(frame, 2);
    Edit(frame, 3);
    frame.Undo();
    frame.ClearUndoBuffer();
    EXPECT_EQ(frame.GetUndoCount(), 1);
    EXPECT_EQ(frame.GetUndoPosition(), 0);
    EXPECT_EQ(frame.GetUndoStep(0)->image, two);
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());
}

TEST(FrameUndo, ANewSizeDropsRegionsAndSelections)
{
    CDicomFrame frame(Grey(4, 4, 0));
    frame.GetRois().emplace_back();
    frame.GetSelections().push_back(std::make_unique<MCRegion>(4, 4));
    Edit(frame, 1);
    EXPECT_EQ(frame.GetRois().size(), 1u);
    MCImage* wide = Grey(8, 2, 0);
    frame.SetNewImage(wide);
    frame.AddToUndoBuffer(wide, nullptr);
    EXPECT_TRUE(frame.GetRois().empty());
    EXPECT_TRUE(frame.GetSelections().empty());
    EXPECT_EQ(frame.GetWidth(), 8u);
    EXPECT_EQ(frame.GetAnnotations()->GetImageWidth(), 8u);
    frame.Undo();
    EXPECT_EQ(frame.GetWidth(), 4u);
}

// Undo and redo bring the file's data set to the nearest earlier header (the header of record at step 0):
// an element a header edit added goes, a changed value comes back, the pixel data stays.
TEST(FrameUndo, HeadersFollowTheNearestEarlierStep)
{
    CDicomFile* file = new CDicomFile();
    ASSERT_TRUE(file->ReadFile(CStringA(seriesfixtures::File("single.dcm").c_str()), false));
    auto record = std::make_unique<CDicomHeader>(file, false);
    record->RemoveTag(0x7FE0, 0x0010);
    CDicomFrame* frame = new CDicomFrame(file, record.get(), 0, file->GetImage(0), 0, true);
    MCImage* a = frame->GetImage();
    ASSERT_NE(a, nullptr);

    // Edit 1 changes the header only; edit 2 the image only.
    CDicomTag derivation(0x0008, 0x2111, "edited");
    file->ValidateTag(&derivation);
    file->AddTag(&derivation);
    CDicomTag station(0x0008, 0x1010, "ST2");
    file->ValidateTag(&station);
    file->AddTag(&station);
    CDicomTag name(0x0010, 0x0010, "Edited^Name");
    file->ValidateTag(&name);
    file->AddTag(&name);
    auto* edited = new CDicomHeader(file, false);
    frame->AddToUndoBuffer(nullptr, edited);
    MCImage* b = Edit(*frame, 7);

    frame->Undo(); // onto the header step: the image goes back to a, the header stays
    EXPECT_EQ(frame->GetImage(), a);
    EXPECT_NE(file->GetTag(0x0008, 0x2111), nullptr);
    frame->Undo(); // step 0: the header of record
    EXPECT_EQ(file->GetTag(0x0008, 0x2111), nullptr);
    EXPECT_EQ(file->GetTag(0x0008, 0x1010), nullptr);
    EXPECT_EQ(file->GetPatientName(), CStringA("Series^Test"));
    EXPECT_NE(file->GetTag(0x7FE0, 0x0010), nullptr);
    frame->Redo();
    frame->Redo();
    EXPECT_EQ(frame->GetImage(), b);
    EXPECT_NE(file->GetTag(0x0008, 0x2111), nullptr);
    EXPECT_EQ(file->GetPatientName(), CStringA("Edited^Name"));

    delete frame; // empties the file slot of the image it frees
    EXPECT_TRUE(file->IsImageNull(0));
    file->SetFreeImages(true);
    delete file;
}

TEST(FrameUndo, SingleImageModeKeepsNoUndo)
{
    CDicomFrame frame(Grey(4, 4, 0));
    Edit(frame, 1);
    frame.SetCreateSingleImage(true);
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_FALSE(frame.CanRedo());
    std::unique_ptr<MCImage> kept(Grey(4, 4, 2));
    const int count = frame.GetUndoCount();
    frame.AddToUndoBuffer(kept.get(), nullptr); // the caller keeps it
    EXPECT_EQ(frame.GetUndoCount(), count);
    frame.Undo();
    EXPECT_EQ(frame.GetImage()->GetImageBits()[0], 1);
}

TEST(FrameWindow, LimitsRecordsAndUndo)
{
    CDicomFrame frame(Grey(4, 4, 0));
    frame.SetMinCenter(0);
    frame.SetMaxCenter(200);
    frame.SetMinWidth(1);
    frame.SetMaxWidth(400);
    frame.SetWindow(100, 200);
    frame.GetUIImage(false);
    void* cached = frame.GetCachedUIImage();
    ASSERT_NE(cached, nullptr);
    frame.SetWindow(frame.GetCurrentCenter(), frame.GetCurrentWidth());
    EXPECT_EQ(frame.GetCachedUIImage(), cached); // same values: nothing recorded, nothing dropped
    const size_t records = frame.GetUndoWindowCount();

    frame.SetWindow(201, 300); // centre one above the maximum: ignored, the width still taken
    EXPECT_EQ(frame.GetCurrentCenter(), 100);
    EXPECT_EQ(frame.GetCurrentWidth(), 300);
    EXPECT_EQ(frame.GetCachedUIImage(), nullptr);
    EXPECT_EQ(frame.GetUndoWindowCount(), records);
    EXPECT_EQ(frame.GetImage()->GetWindowWidth(), 300u);

    CDicomFrame fresh(Grey(4, 4, 0));
    fresh.SetMaxCenter(500);
    fresh.SetMaxWidth(500);
    const int c0 = fresh.GetCurrentCenter(), w0 = fresh.GetCurrentWidth();
    fresh.SetWindow(10, 20);
    fresh.AddToUndoWindowBuffer();
    EXPECT_TRUE(fresh.UndoWindow());
    EXPECT_EQ(fresh.GetCurrentCenter(), c0);
    EXPECT_EQ(fresh.GetCurrentWidth(), w0);

    // Four records, two undos, a new record: three records and nothing to redo.
    fresh.RedoWindow();
    fresh.SetWindow(30, 40);
    fresh.AddToUndoWindowBuffer();
    fresh.SetWindow(50, 60);
    fresh.AddToUndoWindowBuffer();
    ASSERT_EQ(fresh.GetUndoWindowCount(), 4u);
    fresh.UndoWindow();
    fresh.UndoWindow();
    fresh.AddToUndoWindowBuffer();
    EXPECT_EQ(fresh.GetUndoWindowCount(), 3u);
    EXPECT_FALSE(fresh.CanRedoWindow());
}

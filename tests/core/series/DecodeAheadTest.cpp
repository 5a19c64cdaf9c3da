// Paging a series read up to its pixel data: frames ahead decoded on worker threads, the memory of
// decoded frames held to its budget, a close while workers run, and a write that reads the pixels.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CFrameDecodeAhead.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using seriesfixtures::File;
using seriesfixtures::Sorted;

// The paging stack read up to its pixel data, frames made as the files join: as the viewer's loader
// adds them (frames holding one decoded image each), or as one series of files.
std::unique_ptr<CDicomSeries> LazySeries(bool asTheLoaderAddsThem = true)
{
    std::vector<CDicomFile*> files;
    for (const auto& path : Sorted(testsupport::ListFiles(File("paging"), false)))
    {
        auto* file = new CDicomFile();
        EXPECT_TRUE(file->ReadFileDeferringPixels(CStringA(path.c_str()))) << path;
        file->CreatePathStrings(CStringA(path.c_str()));
        EXPECT_TRUE(file->IsPixelDataDeferred()) << path;
        files.push_back(file);
    }
    if (!asTheLoaderAddsThem) return std::make_unique<CDicomSeries>(files);
    auto series = std::make_unique<CDicomSeries>();
    for (CDicomFile* file : files)
        series->AddDicomFile(file, false, false);
    series->ListAddedFrames();
    series->FinishAddFiles();
    return series;
}

// Waits for the workers without judging how long they took.
void WaitForWorkers(CDicomSeries& series)
{
    while (series.GetDecodeAhead() && series.GetDecodeAhead()->Busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The rows of an image, without what its buffer holds around them.
std::vector<unsigned char> Samples(MCImage* image)
{
    const size_t bytes = (size_t)image->GetLineWidth() * image->GetHeight();
    return std::vector<unsigned char>(image->GetImageBits(), image->GetImageBits() + bytes);
}

// The samples of the frame as a file read whole decodes them.
std::vector<unsigned char> EagerSamples(CDicomFrame* frame)
{
    CDicomFile whole;
    if (!whole.ReadFile(frame->GetDicomFile()->GetFullPath(), false)) return {};
    MCImage* image = whole.GetImage((unsigned)frame->GetFrameNumber());
    if (!image) return {};
    return Samples(image);
}

bool SameSamples(MCImage* image, const std::vector<unsigned char>& expected)
{
    return image && !expected.empty() && Samples(image) == expected;
}

class DecodeAhead : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_ahead = CDicomSeries::GetDecodeAheadFrames();
        m_budget = CDicomSeries::GetDecodedImageBudget();
    }
    void TearDown() override
    {
        CDicomSeries::SetDecodeAheadFrames(m_ahead);
        CDicomSeries::SetDecodedImageBudget(m_budget);
    }
    unsigned int m_ahead = 0;
    size_t m_budget = 0;
};

// Paging either way finds the next frames decoded by the workers, into the slot the frame then takes:
// the thread showing them decodes nothing, and what it shows is what a whole read decodes.
TEST_F(DecodeAhead, PagingFindsTheFramesAheadDecodedOffTheShowingThread)
{
    CDicomSeries::SetDecodeAheadFrames(8);
    auto series = LazySeries();
    ASSERT_EQ(series->GetFrameCount(), 40u);
    struct Move
    {
        unsigned long to;
        long step;
    };
    // Forward from the start, a jump forward, then backward: each time onto frames not shown yet.
    for (const Move& move : {Move{1, 1}, Move{11, 1}, Move{30, 1}, Move{29, -1}})
    {
        SCOPED_TRACE(move.to);
        series->SetActiveFrame(move.to);
        WaitForWorkers(*series);
        for (long k = 1; k <= 8; ++k)
        {
            const long n = (long)move.to + move.step * k;
            if (n < 0 || n >= 40) break;
            CDicomFrame* frame = series->GetFrame((unsigned long)n);
            ASSERT_NE(frame, nullptr);
            ASSERT_FALSE(frame->HasImage()) << n;
            MCImage* ahead = frame->GetDicomFile()->PeekImage((unsigned)frame->GetFrameNumber());
            ASSERT_NE(ahead, nullptr) << "frame " << n << " not decoded ahead";
            EXPECT_EQ(frame->GetImage(), ahead) << "frame " << n << " decoded again";
            EXPECT_TRUE(SameSamples(frame->GetImage(), EagerSamples(frame))) << n;
        }
    }
    // Each frame was decoded once: the ones shown above came from the workers, none twice.
    ASSERT_NE(series->GetDecodeAhead(), nullptr);
    EXPECT_LE(series->GetDecodeAhead()->DecodedCount(), 40u);
    EXPECT_GE(series->GetDecodeAhead()->DecodedCount(), 8u + 1u + 8u + 8u);
}

// The showing thread asking for the frames the workers are decoding gets one image per frame, the
// one left in the file's slot or taken from it, never a second decode beside it.
TEST_F(DecodeAhead, ShowingAFrameWhileItIsDecodedAheadDecodesItOnce)
{
    CDicomSeries::SetDecodeAheadFrames(16);
    for (int round = 0; round < 5; ++round)
    {
        auto series = LazySeries();
        series->SetActiveFrame(1);
        std::vector<MCImage*> shown;
        for (unsigned long n = 2; n <= 17; ++n)
            shown.push_back(series->GetFrame(n)->GetImage());
        WaitForWorkers(*series);
        for (unsigned long n = 2; n <= 17; ++n)
        {
            CDicomFrame* frame = series->GetFrame(n);
            ASSERT_NE(shown[n - 2], nullptr);
            EXPECT_EQ(frame->GetImage(), shown[n - 2]);
            // Whatever is left in the slot is the frame's image or one the next move gives back.
            MCImage* slot = frame->GetDicomFile()->PeekImage((unsigned)frame->GetFrameNumber());
            EXPECT_TRUE(!slot || slot == shown[n - 2] || frame->GetCreateSingleImage());
            EXPECT_TRUE(SameSamples(shown[n - 2], EagerSamples(frame))) << n;
        }
    }
}

// Paging through a stack larger than the budget keeps the decoded images under it; an edited frame
// shows its edit whatever its age, and a frame whose image went shows the file's samples again.
TEST_F(DecodeAhead, DecodedImagesStayWithinTheBudgetAndEditsStay)
{
    CDicomSeries::SetDecodeAheadFrames(4);
    for (const bool loader : {true, false})
    {
        SCOPED_TRACE(loader ? "frames as the loader adds them" : "one series of files");
        auto series = LazySeries(loader);
        ASSERT_EQ(series->GetFrameCount(), 40u);
        CDicomFrame* first = series->GetFrame(0);
        MCImage* image = first->GetImage();
        ASSERT_NE(image, nullptr);
        const size_t one = first->DecodedBytes();
        ASSERT_GT(one, 0u);
        // Six frames' worth for 40 frames.
        CDicomSeries::SetDecodedImageBudget(6 * one);

        // An edit on the first frame, as the image tools make one.
        auto* edited = new MCImage(image);
        std::memset(edited->GetImageBits(), 0x11, (size_t)edited->GetLineWidth() * edited->GetHeight());
        ASSERT_TRUE(first->SetNewImage(edited));
        if (!first->GetCreateSingleImage()) first->AddToUndoBuffer(first->GetImage(), nullptr);
        const std::vector<unsigned char> editedSamples = Samples(first->GetImage());

        for (unsigned long n = 1; n < 40; ++n)
        {
            series->SetActiveFrame(n);
            ASSERT_NE(series->GetFrame()->GetImage(), nullptr) << n;
            EXPECT_LE(series->GetDecodedImageBytes(), 6 * one) << "at frame " << n;
        }
        WaitForWorkers(*series);
        // A frame holding one image keeps its edit in its file's pixels, which stay in memory; the
        // other keeps the image.
        if (first->GetCreateSingleImage())
            EXPECT_FALSE(first->GetDicomFile()->IsPixelDataDeferred());
        else
            EXPECT_TRUE(first->HasImage());
        EXPECT_TRUE(SameSamples(first->GetImage(), editedSamples));
        // Frames shown long ago decode again when shown, with the samples of the file.
        CDicomFrame* early = series->GetFrame(3);
        EXPECT_FALSE(early->HasImage());
        series->SetActiveFrame(3);
        EXPECT_TRUE(SameSamples(early->GetImage(), EagerSamples(early)));
        EXPECT_LE(series->GetDecodedImageBytes(), 6 * one);
        CDicomSeries::SetDecodedImageBudget(m_budget);
    }
}

// Closing the series or deleting it while the workers decode ends cleanly: nothing decodes into a
// file that went, and a closed series can be filled again.
TEST_F(DecodeAhead, ClosingWhileWorkersDecodeIsClean)
{
    CDicomSeries::SetDecodeAheadFrames(39);
    for (int round = 0; round < 10; ++round)
    {
        auto series = LazySeries();
        series->SetActiveFrame(0 + 1);
        if (round % 2) series->CloseAllFiles();
        EXPECT_FALSE(series->GetDecodeAhead() && series->GetDecodeAhead()->Busy() && round % 2);
        series.reset();
    }
    // Removing frames mid-decode leaves the others to be shown.
    auto series = LazySeries();
    series->SetActiveFrame(1);
    series->RemoveFrames({5, 6, 7});
    EXPECT_FALSE(series->GetDecodeAhead()->Busy());
    ASSERT_EQ(series->GetFrameCount(), 37u);
    for (unsigned long n = 0; n < 37; ++n)
        EXPECT_TRUE(SameSamples(series->GetFrame(n)->GetImage(), EagerSamples(series->GetFrame(n)))) << n;
}

// A write of a file whose pixels were left in it reads them for the copy and gives them back after, and
// frames it decoded only for the copy give back their images; a frame shown before keeps its own. The
// written file holds the samples of the input (pydicom reads both).
TEST_F(DecodeAhead, WriteGivesBackThePixelsItRead)
{
    // As the viewer's loader builds it: a series of files built at once decodes its frames as it is made.
    for (const bool shownBefore : {false, true})
    {
        SCOPED_TRACE(shownBefore ? "shown" : "not shown");
        auto series = LazySeries(true);
        // The last file: nothing decoded it while the series was built.
        const unsigned long index = series->GetFileListCount() - 1;
        CDicomFile* file = series->GetFileAt(index);
        ASSERT_NE(file, nullptr);
        std::vector<CDicomFrame*> frames;
        for (unsigned long n = 0; n < series->GetFrameCount(); ++n)
            if (series->GetFrame(n)->GetDicomFile() == file) frames.push_back(series->GetFrame(n));
        ASSERT_EQ(frames.size(), 1u);
        MCImage* shown = shownBefore ? frames[0]->GetImage() : nullptr;
        const bool deferredBefore = file->IsPixelDataDeferred();
        EXPECT_EQ(frames[0]->HasImage(), shownBefore);
        testsupport::TempDir out;
        const std::string path = out.File("written.dcm");
        ASSERT_TRUE(series->WriteFile(index, CStringA(path.c_str())));
        EXPECT_EQ(file->IsPixelDataDeferred(), deferredBefore);
        EXPECT_EQ(frames[0]->HasImage(), shownBefore);
        if (shownBefore)
        {
            EXPECT_EQ(frames[0]->GetImage(), shown);
        }
        const auto r = testsupport::Run(
            {testsupport::kPython, "-c",
             "import sys, pydicom\n"
             "a, b = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])\n"
             "same = all(a.get(k) == b.get(k) for k in ('PixelData', 'Rows', 'Columns', 'InstanceNumber',"
             " 'SOPInstanceUID', 'WindowCenter'))\n"
             "sys.exit(0 if same else 1)\n",
             std::string(file->GetFullPath().GetString()), path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

} // namespace

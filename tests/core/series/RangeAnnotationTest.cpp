#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FrontEndServices.h"
#include "MCImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
bool g_toRange = false;

// Installs the range switch for one test and puts the defaults back after it.
class RangeAnnotation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FrontEndServices services = FrontEndServices::Defaults();
        services.getApplyAnnotationsToRange = [] { return g_toRange; };
        SetFrontEndServices(services);
        std::vector<MCImage*> images;
        for (int i = 0; i < 4; ++i)
            images.push_back(MCImage::CreateEmptyImage(64, 64, 8, 0));
        CStringA path("/tmp/range.dcm");
        ASSERT_TRUE(m_series.CreateFromImages(images, path));
        ASSERT_EQ(m_series.GetFrameCount(), 4u);
    }
    void TearDown() override
    {
        g_toRange = false;
        SetFrontEndServices(FrontEndServices::Defaults());
    }

    int Selected(unsigned long n)
    {
        int count = 0;
        CDicomFrame* frame = m_series.GetFrame(n);
        for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
            count += frame->GetAnnotation(i)->IsSelected();
        return count;
    }

    CDicomSeries m_series;
};
} // namespace

TEST_F(RangeAnnotation, InsertedArrowGetsOneSelectedCopyPerFrameOfTheRange)
{
    g_toRange = true;
    m_series.SetFrameRangeFrom(1);
    m_series.SetFrameRangeTo(3);
    m_series.SetActiveFrame(1);
    CAnnotation arrow(_MANNOTATION::ARROW);
    arrow.SetPoint(0, 5, 5);
    arrow.SetPoint(1, 30, 20);
    m_series.InsertArrowAnnotation(arrow);
    EXPECT_EQ(m_series.GetFrame(0)->GetAnnotationCount(), 0u);
    for (unsigned long n = 1; n <= 3; ++n)
    {
        CDicomFrame* frame = m_series.GetFrame(n);
        ASSERT_EQ(frame->GetAnnotationCount(), 1u) << n;
        EXPECT_EQ(frame->GetAnnotation(0ul)->GetID(), arrow.GetID());
        EXPECT_TRUE(frame->GetAnnotation(0ul)->IsSelected()) << n;
    }
    // A move reaches every copy; a delete by id removes them all.
    m_series.MoveAnnotation(3, 4);
    EXPECT_EQ(m_series.GetFrame(3)->GetAnnotation(0ul)->GetOffsetX(), 3);
    m_series.DeleteAnnotation(arrow.GetID());
    EXPECT_EQ(m_series.GetFrame(2)->GetAnnotationCount(), 0u);

    g_toRange = false;
    m_series.InsertArrowAnnotation(arrow);
    EXPECT_EQ(m_series.GetFrame(1)->GetAnnotationCount(), 1u);
    EXPECT_EQ(m_series.GetFrame(2)->GetAnnotationCount(), 0u);
}

TEST_F(RangeAnnotation, SelectingAngles)
{
    // Frames 0 and 2 carry a text then an angle; frame 1 an angle only; frame 3 none.
    for (unsigned long n : {0ul, 2ul})
        m_series.GetFrame(n)->CreateTextAnnotation("note");
    for (unsigned long n : {0ul, 1ul, 2ul})
        m_series.GetFrame(n)->CreateAngleAnnotation(CPoint(10, 10), CPoint(20, 10), CPoint(10, 20));

    m_series.SetActiveFrame(1);
    m_series.SetAnnotationType(_MANNOTATION::ANGLE);
    EXPECT_EQ(Selected(0), 0);
    EXPECT_EQ(Selected(1), 1);
    EXPECT_TRUE(m_series.GetFrame(1)->GetAnnotation(0ul)->IsSelected());
    EXPECT_EQ(Selected(2), 0);
    EXPECT_EQ(m_series.GetSelectedAnnotation(), m_series.GetFrame(1)->GetAnnotation(0ul));

    // The active frame has no angle: the other frames keep the first angle each.
    m_series.SetActiveFrame(3);
    m_series.SetAnnotationType(_MANNOTATION::ANGLE);
    EXPECT_EQ(Selected(3), 0);
    EXPECT_TRUE(m_series.GetFrame(0)->GetAnnotation(1ul)->IsSelected());
    EXPECT_TRUE(m_series.GetFrame(1)->GetAnnotation(0ul)->IsSelected());
    EXPECT_TRUE(m_series.GetFrame(2)->GetAnnotation(1ul)->IsSelected());
    EXPECT_EQ(Selected(0), 1);
    EXPECT_EQ(m_series.GetSelectedAnnotation(), nullptr);
}

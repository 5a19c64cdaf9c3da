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

// A range insertion selects once, after its last frame, where each frame's insertion used to walk the
// whole range again (quadratic in the frames). The flags it leaves must be those the per-frame walk
// left: compared here with a second series given the frame-level insertion frame by frame, for each
// kind, with the switch on and off, over frames that already hold annotations (one of them selected,
// one a copy of the template with its identifier).
TEST_F(RangeAnnotation, RangeInsertionLeavesTheSelectionAFrameByFrameInsertionLeaves)
{
    enum Kind { Text, Arrow, Distance, Angle };
    for (const Kind kind : {Text, Arrow, Distance, Angle})
        for (const bool toRange : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " range switch " << toRange);
            CDicomSeries series[2];
            CAnnotation templ(kind == Text ? _MANNOTATION::TEXT
                                           : kind == Arrow ? _MANNOTATION::ARROW
                                                           : kind == Distance ? _MANNOTATION::DISTANCE
                                                                              : _MANNOTATION::ANGLE);
            if (kind == Text) templ.SetText("range note");
            templ.SetPoint(0, 5, 5);
            templ.SetPoint(1, 30, 20);
            templ.SetPoint(2, 10, 40);
            for (CDicomSeries& s : series)
            {
                std::vector<MCImage*> images;
                for (int i = 0; i < 5; ++i)
                    images.push_back(MCImage::CreateEmptyImage(64, 64, 8, 0));
                CStringA path("/tmp/range-select.dcm");
                ASSERT_TRUE(s.CreateFromImages(images, path));
                s.GetFrame(1)->CreateTextAnnotation("kept");
                s.GetFrame(2)->CreateArrowAnnotation(CPoint(1, 1), CPoint(9, 9));
                s.GetFrame(2)->GetAnnotations()->SelectAnnotation(s.GetFrame(2)->GetAnnotation(0ul));
                s.GetFrame(3)->InsertAnnotation(&templ); // a copy, with the template's identifier
                s.SetFrameRangeFrom(1);
                s.SetFrameRangeTo(3);
                s.SetActiveFrame(2);
            }
            g_toRange = toRange;
            switch (kind)
            {
            case Text: series[0].InsertTextAnnotation(templ, true); break;
            case Arrow: series[0].InsertArrowAnnotation(templ); break;
            case Distance: series[0].InsertDistanceAnnotation(templ); break;
            case Angle: series[0].InsertAngleAnnotation(templ); break;
            }
            // The reference: the frame-level insertion on each target in order, each selecting over the
            // range (text always on the range; the others on the range only with the switch on).
            const bool all = kind == Text || toRange;
            for (unsigned long n = all ? 1 : 2; n <= (all ? 3ul : 2ul); ++n)
            {
                CDicomFrame* frame = series[1].GetFrame(n);
                switch (kind)
                {
                case Text: series[1].InsertTextAnnotation(frame, templ); break;
                case Arrow: series[1].InsertArrowAnnotation(frame, templ); break;
                case Distance: series[1].InsertDistanceAnnotation(frame, templ); break;
                case Angle: series[1].InsertAngleAnnotation(frame, templ); break;
                }
            }
            for (unsigned long n = 0; n < 5; ++n)
            {
                ASSERT_EQ(series[0].GetFrame(n)->GetAnnotationCount(), series[1].GetFrame(n)->GetAnnotationCount());
                for (unsigned long i = 0; i < series[0].GetFrame(n)->GetAnnotationCount(); ++i)
                    EXPECT_EQ(series[0].GetFrame(n)->GetAnnotation(i)->IsSelected(),
                              series[1].GetFrame(n)->GetAnnotation(i)->IsSelected())
                        << "frame " << n << " annotation " << i;
            }
            const CAnnotation* selected[2] = {series[0].GetSelectedAnnotation(), series[1].GetSelectedAnnotation()};
            ASSERT_TRUE(selected[0] && selected[1]);
            EXPECT_EQ(selected[0]->GetID(), selected[1]->GetID());
        }
}

// The document and the 3D view: "Create 3D Model" hands the active series with its box to the view,
// switching to its tab; closing the modelled series or moving it to another volume clears the model, and
// a volume move rebuilds it while the 3D tab is shown.
#include "Recording3DView.h"
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A 3D view that records what the document asks of it and holds the series it models, as the real one.
struct Holding3DView : Recording3DView
{
    void CreateModel(CDicomSeries* p, float x, float y, float z) override
    {
        m_pSeries = p;
        Recording3DView::CreateModel(p, x, y, z);
    }
};

CDicomSeries* OpenAppFile(const char* name)
{
    auto* pSeries = new CDicomSeries;
    const QString path = ScriptFiles("tests/windows/app/make_app_files.py") + "/" + name;
    CStringA text(path.toLocal8Bit().constData());
    EXPECT_TRUE(pSeries->OpenFile(text)) << name;
    return pSeries;
}
} // namespace

TEST(Document3DModel, CreateSwitchesToTheTabAndMovingTheModelledVolumeRebuildsItThere)
{
    CDicomDoc doc;
    Holding3DView view;
    doc.AddView(&view);
    int nTabSwitches = 0;
    doc.m_fnShow3DModelTab = [&] { ++nTabSwitches; };
    // No series: nothing to model.
    doc.OnCmdMsg(ID_CREATE_3D_MODEL, 0, nullptr, nullptr);
    EXPECT_TRUE(view.built.empty());

    doc.AddSeries(OpenAppFile("us2.dcm"));
    CDicomSeries* pUS = doc.GetSeries(0);
    ASSERT_EQ(pUS->GetVolumeCount(), 2u);
    doc.OnCmdMsg(ID_CREATE_3D_MODEL, 0, nullptr, nullptr);
    ASSERT_EQ(view.built, std::vector<CDicomSeries*>{pUS});
    EXPECT_EQ(nTabSwitches, 1);
    EXPECT_EQ(doc.GetActiveView(), static_cast<CDicomDocView*>(&view));

    // The 3D tab is shown: the move clears the model and builds the new volume's.
    doc.NextVolume();
    EXPECT_EQ(pUS->GetCurrentVolume(), 1u);
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.built, (std::vector<CDicomSeries*>{pUS, pUS}));

    // Another tab shown: the model goes and stays away.
    doc.SetActiveView(nullptr);
    doc.FirstVolume();
    EXPECT_EQ(view.clears, 2);
    EXPECT_EQ(view.m_pSeries, nullptr);
    EXPECT_EQ(view.built.size(), 2u);
    doc.RemoveView(&view);
}

TEST(Document3DModel, ClosingAnotherSeriesKeepsTheModelClosingItsOwnClearsIt)
{
    CDicomDoc doc;
    Holding3DView view;
    doc.AddView(&view);
    doc.AddSeries(OpenAppFile("us2.dcm"));
    doc.AddSeries(OpenAppFile("us2.dcm"));
    doc.SetActiveSeries(1, false);
    doc.OnCreate3DModel();
    ASSERT_EQ(view.m_pSeries, doc.GetSeries(1));
    doc.CloseSeries(0);
    EXPECT_EQ(view.clears, 0);
    doc.CloseSeries(0);
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.m_pSeries, nullptr);
    doc.RemoveView(&view);
}

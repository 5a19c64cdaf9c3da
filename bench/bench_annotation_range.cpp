// Texts over a frame range of 1,000 frames, in one run: the text tool's press with "Apply to frame range"
// ticked in its dialog until the tile is painted again, and "&Delete" (32909) with the range switch on
// until the tile is painted; beside them the core's insertion on the range and deletion by identifier
// alone, without the view, the dialog or the paint.
#include "CAnnotation.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDialog.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "FrameBitmaps.h"
#include "FrontEndServices.h"
#include "MouseTools.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"
#include "WinInput.h"

#include "BenchProcess.h"
#include "DocumentSeries.h"
#include "OffscreenBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Input()
{
    static const std::string path =
        BenchInputs("qm-bench-annotation", "anno1000.dcm", "make_annotation_inputs.py") + "/anno1000.dcm";
    return path;
}

// A one-tile frames view of the 1,000-frame series whose frame range is every frame, painted into an
// image the way its window would be; the document's switch answers the core as in the program.
struct Scene
{
    Scene() : view(&doc)
    {
        FrontEndServices s = GetFrontEndServices();
        s.getApplyAnnotationsToRange = []
        {
            CDicomDoc* pDoc = g_pDicomDoc.load();
            return pDoc && pDoc->m_bApplyAnnotationsToRange;
        };
        SetFrontEndServices(s);
        view.OnCreate(1, 1);
        view.OnSize(1024, 1046);
        CDicomSeries* pSeries = OpenSeriesInto(doc, Input());
        if (!pSeries) return;
        ok = pSeries->GetFrameCount() == 1000;
        pSeries->SetFrameRangeFrom(0);
        pSeries->SetFrameRangeTo(999);
        doc.SetActiveFrame(500);
        view.m_fnInvalidate = [](bool) {};
        Paint(); // lays the tile out
        SetCursorPosHook([this] { return cursor; });
    }
    ~Scene() { SetCursorPosHook(nullptr); }
    void Paint()
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter, measurer);
        view.OnDraw(canvas);
    }
    CPoint TextPoint() { return view.GetMode().GetTile(0)->m_rcDest.CenterPoint(); }
    CDicomSeries& Series() { return *doc.GetActiveSeries(); }
    // The text tool's press, its dialog answered with a text and the range box ticked.
    void PlaceRangeText()
    {
        driver.AnswerModal(
            [](CDialog& d)
            {
                qobject_cast<QLineEdit*>(d.GetDlgItem(7008)->GetWidget())->setText("Range text");
                auto* box = qobject_cast<QAbstractButton*>(d.GetDlgItem(6503)->GetWidget());
                if (!box->isChecked()) box->click();
                d.SendMessage(WM_COMMAND, IDOK);
            });
        g_nMouseTool = TOOL_TEXT;
        cursor = TextPoint();
        view.OnLButtonDown(MK_LBUTTON, cursor);
        view.OnLButtonUp(0, cursor);
    }
    size_t AnnotationsOnRange()
    {
        size_t n = 0;
        for (unsigned long f = 0; f < Series().GetFrameCount(); ++f)
            n += Series().GetFrame(f)->GetAnnotationCount();
        return n;
    }

    CWinTestDriver driver;
    CPoint cursor;
    QtTextMeasurer measurer;
    QImage image{1024, 1046, QImage::Format_RGB32};
    CDicomDoc doc;
    CDicomImageView view;
    bool ok = false;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_RangeTextPlacedToPaintedTile(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    for (auto _ : state)
    {
        scene.PlaceRangeText();
        scene.Paint();
        state.PauseTiming();
        if (scene.AnnotationsOnRange() != 1000) state.SkipWithError("the text is not on every frame");
        for (unsigned long f = 0; f < scene.Series().GetFrameCount(); ++f)
            scene.Series().GetFrame(f)->GetAnnotations()->DeleteAllAnnotations();
        state.ResumeTiming();
    }
    state.counters["frames"] = 1000;
}
BENCHMARK(BM_RangeTextPlacedToPaintedTile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RangeTextDeletedToPaintedTile(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    scene.doc.m_bApplyAnnotationsToRange = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.PlaceRangeText();
        scene.view.SelectAnnotationAtPoint(0, CPoint(scene.TextPoint().x + 2, scene.TextPoint().y + 2));
        state.ResumeTiming();
        scene.view.OnCmdMsg(ID_ANNOTATION_TEXT_DELETE, CN_COMMAND, nullptr, nullptr);
        scene.Paint();
        state.PauseTiming();
        if (scene.AnnotationsOnRange() != 0) state.SkipWithError("the text was not deleted everywhere");
        state.ResumeTiming();
    }
    scene.doc.m_bApplyAnnotationsToRange = false;
    state.counters["frames"] = 1000;
}
// The set-up of each deletion runs in paused time, which a minimum time would repeat for minutes.
BENCHMARK(BM_RangeTextDeletedToPaintedTile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The core alone: a text inserted on every frame of the range, then deleted by its identifier.
void BM_CoreInsertTextOnRange(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    CAnnotation text(_MANNOTATION::TEXT);
    text.SetText("Range text");
    text.SetOffsetX(60);
    text.SetOffsetY(60);
    for (auto _ : state)
    {
        scene.Series().InsertTextAnnotation(text, true);
        state.PauseTiming();
        for (unsigned long f = 0; f < scene.Series().GetFrameCount(); ++f)
            scene.Series().GetFrame(f)->GetAnnotations()->DeleteAllAnnotations();
        state.ResumeTiming();
    }
    state.counters["frames"] = 1000;
}
BENCHMARK(BM_CoreInsertTextOnRange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CoreDeleteOnRange(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    scene.doc.m_bApplyAnnotationsToRange = true;
    CAnnotation text(_MANNOTATION::TEXT);
    text.SetText("Range text");
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Series().InsertTextAnnotation(text, true);
        state.ResumeTiming();
        scene.Series().DeleteAnnotation(text.GetID());
    }
    scene.doc.m_bApplyAnnotationsToRange = false;
    state.counters["frames"] = 1000;
}
// As above: a fixed count, since each set-up runs in paused time.
BENCHMARK(BM_CoreDeleteOnRange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InstallFrameBitmapServices);
}

// The 3D view and its two tool windows: tiles and captions per shown model, the profile, the isovalue,
// snapshots, cameras and brightness, the document's clears, and real pictures under xvfb-run.
#include "C3DView.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDlg3DBrightness.h"
#include "CDlg3DCamera.h"
#include "CFileDialog.h"
#include "CommandIds.h"
#include "FolderSeries.h"
#include "GuiTestSupport.h"
#include "MCVolume.h"
#include "MCWnd3D.h"
#include "RecordingCanvas.h"
#include "WinServices.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr UINT_PTR kResizeTimer = 1;

// The settings a test starts from, written before the view reads them.
void WriteShown(int nIsosurface, int nTransferFunction, int nMIP)
{
    // One switch per model, 1 for shown and 0 for hidden. Written after a Viewer exists, the
    // values would come too late for its tiles.
    AfxGetApp()->WriteProfileInt(u"Settings", u"Show Isosurface", nIsosurface);
    AfxGetApp()->WriteProfileInt(u"Settings", u"Show Transfer Function", nTransferFunction);
    AfxGetApp()->WriteProfileInt(u"Settings", u"Show Maximum Intensity Projection", nMIP);
}

// The series has 64 columns of 0.5 mm, 32 rows of 1 mm and 32 slices, so the physical box is a
// cube although the columns outnumber the rows.
QString SphereFolder()
{
    return ScriptFiles("tests/windows/volume3d/make_3d_view_files.py") + "/sphere";
}

// The sample disc's 64-slice CT series.
QString SampleDiscCT()
{
    // Static, so the folder lasts until the program ends and later calls reuse the disc. It is
    // declared before the flag because the flag's initializer writes into it.
    static QTemporaryDir disc;
    // Runs once per process. A failure is remembered too, so a later caller fails at the check
    // below without starting the tool again.
    static const bool made = [] {
        QProcess p;
        p.start(QStringLiteral(QM_SAMPLE_DISC_TOOL), {disc.path()});
        p.waitForFinished(120000);
        return p.exitCode() == 0;
    }();
    // EXPECT rather than ASSERT: the fatal macros return without a value, which a function
    // returning a QString cannot do.
    EXPECT_TRUE(made);
    return disc.path() + "/DICOM/P0001/S0001/SE0002";
}

// A document with a 3D view of the given client size inside a shown window; the resize settles at
// once, as it does when the user lets go of the border.
struct Viewer
{
    explicit Viewer(int w = 388, int h = 132)
    {
        // Switched on before the view exists, so that the timer started by its resizing waits for
        // Settle and not for the clock.
        CWnd::SetManualTimers(true);
        host = new QWidget;
        host->resize(w, h);
        host->show();
        EXPECT_TRUE(view.Create(host));
        view.GetWidget()->setGeometry(0, 0, w, h);
        view.GetWidget()->show();
        // Delivers the pending show and resize events, so a timer they start is already there when
        // Settle looks for it.
        QApplication::processEvents();
        Settle();
    }
    ~Viewer()
    {
        // The view's window goes first, while its host and document still exist; the series
        // follow, and the host is deleted last.
        if (view.GetSafeHwnd()) view.DestroyWindow();
        // Counts down so that the indices still to be visited stay valid while the list shrinks.
        for (int i = doc.GetSeriesCount() - 1; i >= 0; --i) doc.CloseSeries(i);
        delete host;
        CWnd::SetManualTimers(false);
    }
    void Settle()
    {
        // Without a pending resize there is no timer, and the call does nothing.
        if (view.HasTimer(kResizeTimer)) CWnd::FireTimer(view, kResizeTimer);
    }
    CDicomSeries* Open(const QString& folder)
    {
        // The new series is appended, so the last index is the one just opened. The document keeps
        // the series; the returned pointer is good only until that series is closed.
        doc.AddSeries(OpenFolderSeries(folder));
        return doc.GetSeries(doc.GetSeriesCount() - 1);
    }
    // Opens the sphere's series and builds its models from 32 x 32 x 32 samples.
    void ModelTheSphere() { view.CreateModel(Open(SphereFolder()), 32, 32, 32); }
    // The index must be below GetTileCount(), since the tile pointer is used without a check.
    CRect Tile(int i) const { return view.GetMode().GetTile(static_cast<uint32_t>(i))->m_rcTile; }

    // Declared before the view, which takes its address; members die in reverse order, so the
    // document outlives the view.
    CDicomDoc doc;
    QWidget* host = nullptr;
    C3DView view{&doc};
};

// Answers every message box and keeps its text.
class RecordedBoxes : public IMessageBoxes
{
  public:
    // The service in use is bound before this object takes its place, so the destructor can put
    // that same one back. Instances must therefore end in the reverse order of their creation.
    RecordedBoxes() : m_previous(CWinServices::MessageBoxes()) { CWinServices::SetMessageBoxes(this); }
    ~RecordedBoxes() override { CWinServices::SetMessageBoxes(&m_previous); }
    int Show(CWnd*, const CString& text, const CString&, UINT type) override
    {
        // Both lists grow together, so one index gives the text and the type of the same box.
        // Nothing is opened, and the caller goes on as if OK had been pressed.
        texts.push_back(text.ToUtf8());
        types.push_back(type);
        return IDOK;
    }
    std::vector<std::string> texts;
    std::vector<UINT> types;

  private:
    IMessageBoxes& m_previous;
};

// The bounding box of the pixels brighter than a threshold.
QRect LitBox(const QImage& picture, int threshold = 40)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Starts as a null rectangle, which takes on the first lit pixel's place when united with it.
    // If no pixel is bright enough it stays empty, and the tests read that as a black picture.
    QRect box;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
        {
            const QRgb c = rgb.pixel(x, y);
            // The brightest channel decides, so a saturated single colour counts as lit. The limit
            // is exclusive: with 40, a channel at 40 is dark and one at 41 is lit.
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) > threshold) box |= QRect(x, y, 1, 1);
        }
    return box;
}

void Scroll(CWnd& dialog, CSliderCtrl& slider, int nPos, UINT nCode = TB_THUMBTRACK)
{
    // Setting the position does not notify the parent, so the message a real drag would cause is
    // sent by hand. The code goes in the low word and the position in the high word: position 45
    // with TB_THUMBTRACK (5) gives 0x002D0005. The slider's widget goes along as LPARAM to tell
    // the dialog's sliders apart.
    slider.SetPos(nPos);
    dialog.SendMessage(WM_HSCROLL, WPARAM(nCode | (UINT(nPos) << 16)), reinterpret_cast<LPARAM>(slider.GetWidget()));
}
} // namespace

// ---- tiles, captions and the profile ----

TEST(ThreeDView, TilesAndCaptionButtonsFollowTheShownModels)
{
    // One set of switches with its expected result. The titles are in tile order and their number
    // is also the tile count; with all models off one tile remains for the message.
    struct Case
    {
        int iso, tf, mip;
        std::vector<std::u16string> titles;
        int paneTile; // -1: no pane button
        bool slider;
    };
    // The last row hides the isosurface: the transfer function moves from tile 1 to tile 0, its
    // pane button moves with it, and the isovalue slider disappears.
    const Case cases[] = {
        {0, 0, 0, {u"All Views Are Disabled"}, -1, false},
        {1, 1, 1, {u"Isosurface", u"Transfer Function", u"Maximum Intensity Projection"}, 1, true},
        {0, 1, 1, {u"Transfer Function", u"Maximum Intensity Projection"}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.titles.size());
        // Declared before the Viewer in each round, so the view is gone before its profile is.
        ProfileScope profile;
        WriteShown(c.iso, c.tf, c.mip);
        Viewer v;
        MeasurerScope measurer(7, 14);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.OnDraw(canvas);
        ASSERT_EQ(v.view.GetMode().GetTileCount(), static_cast<int>(c.titles.size()));
        std::vector<std::u16string> titles;
        for (const auto& op : canvas.Texts()) titles.push_back(op.text);
        EXPECT_EQ(titles, c.titles);
        // A margin of 2 pixels at a desktop height of 1080, scaled and rounded: 1440 gives 2.67
        // and so 3, 2160 gives 4.
        const int m = static_cast<int>(2 * (CWinServices::DesktopMetrics().DesktopRect().Height() / 1080.0) + 0.5);
        // A left edge of -1 marks a button that is not there; the close buttons below use the same
        // sign.
        if (c.paneTile < 0)
            EXPECT_EQ(v.view.GetPaneButtonRect().left, -1);
        else
        {
            const CRect t = v.Tile(c.paneTile);
            EXPECT_EQ(v.view.GetPaneButtonRect().TopLeft(), CPoint(t.left + m + 2, t.top + m));
        }
        // A close button on every model's caption, none without models.
        for (int nMode : {C3DViewBase::kModelIsosurface, C3DViewBase::kModelTransferFunction, C3DViewBase::kModelMIP})
        {
            // Negative for a model that is not shown, so it must be tested before it is used as a
            // tile index.
            const int nTile = v.view.GetModelTile(nMode);
            const CRect rc = v.view.GetCloseRect(nMode);
            if (nTile < 0)
                EXPECT_EQ(rc.left, -1);
            else
                EXPECT_TRUE(v.Tile(nTile).PtInRect(rc.CenterPoint()));
        }
        EXPECT_EQ(v.view.m_sliderIsovalue.IsWindowVisible() != FALSE, c.slider);
        if (c.slider)
        {
            CRect rc;
            v.view.m_sliderIsovalue.GetWindowRect(&rc);
            // GetWindowRect answers in screen coordinates, while the tiles are in the view's
            // client coordinates.
            v.view.ScreenToClient(&rc);
            // The slider lies in the caption of tile 0, 120 pixels wide after a gap of 2 and as
            // high as the caption.
            EXPECT_EQ(rc, CRect(v.Tile(0).left + 2, v.Tile(0).top, v.Tile(0).left + 122,
                                v.Tile(0).top + v.view.GetCaptionHeight()));
        }
    }
}

TEST(ThreeDView, AFreshProfileShowsTheTransferFunctionWithEverySwitchOnAndWritesThemBack)
{
    // Outside the inner block, so the file can still be read once the view has gone and stored its
    // switches.
    ProfileScope profile;
    {
        Viewer v;
        EXPECT_FALSE(v.view.m_bShowIsosurface);
        EXPECT_TRUE(v.view.m_bShowTransferFunction);
        EXPECT_FALSE(v.view.m_bShowMIP);
        EXPECT_TRUE(v.view.m_bDownscale && v.view.m_bVolumeFiltering && v.view.m_bUseShades &&
                    v.view.m_bFrontToBack && v.view.m_bSyncPosition);
        EXPECT_FALSE(v.view.m_bMoireReduction);
        EXPECT_EQ(v.doc.Get3DView(), static_cast<C3DViewBase*>(&v.view));
        // Switches go back as the user left them.
        v.view.SendMessage(WM_COMMAND, C3DView::ID_3D_USE_SHADES, 0);
        // Each command flips its switch: shades go from 1 to 0 and the MIP from 0 to 1, which is
        // what the file must show.
        v.view.SendMessage(WM_COMMAND, C3DView::ID_3D_SHOW_MIP, 0);
    }
    // The whole file is compared, so a key added to or dropped from the stored settings fails
    // here. Moiré reduction is not among the eight keys.
    EXPECT_EQ(ReadIniWithPython(profile.IniPath()),
              R"({"Settings": {"Downscale The Model": "1", "Enable Volume Filtering": "1", )"
              R"("Show Isosurface": "0", "Show Maximum Intensity Projection": "1", "Show Transfer Function": "1", )"
              R"("Synchronize Model Position": "1", "Use Front To Back Rendering": "1", "Use Shades": "0"}})");
}

// ---- with models: OpenGL under xvfb-run ----

TEST(ThreeDView, CreateModelShowsANonBlackModelInEachOfThreeTiles)
{
    ProfileScope profile;
    WriteShown(1, 1, 1);
    // Three tiles whose models are 128 x 128: each tile keeps 2 pixels to its cell's edges, 1 to its
    // model's sides and bottom, and its caption above.
    const int nCaption = static_cast<int>(CWinServices::DesktopMetrics().DesktopRect().Height() / 1080.0 * 22 + 0.5);
    // At a desktop height of 1080 the caption is 22 pixels, which makes the client area 406 x 159.
    // A change to the tile margins has to be carried into this sum, or the pictures are no longer
    // 128 x 128.
    Viewer v(4 + 3 * (128 + 2 + 4), 4 + 4 + nCaption + 1 + 128);
    CDicomSeries* pCT = v.Open(SampleDiscCT());
    v.doc.SetActiveSeries(0, false);
    // Goes through the document's command routing, as a menu choice would, and not straight to the
    // handler.
    v.doc.OnCmdMsg(ID_CREATE_3D_MODEL, 0, nullptr, nullptr);
    ASSERT_EQ(v.view.m_pSeries, pCT);
    ASSERT_NE(v.view.GetVolume(), nullptr);
    for (int nMode : {C3DViewBase::kModelIsosurface, C3DViewBase::kModelTransferFunction, C3DViewBase::kModelMIP})
    {
        SCOPED_TRACE(nMode);
        MCWnd3D* p = v.view.GetModelWindow(nMode);
        ASSERT_NE(p, nullptr);
        const QImage picture = p->Grab();
        EXPECT_EQ(picture.size(), QSize(128, 128));
        EXPECT_FALSE(LitBox(picture).isEmpty());
    }
    // A fresh model: every window and the saved cameras at π/2, 0, 0, -1.5.
    EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetRotationX(), std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(v.view.m_wndIsosurface.GetDistance(), -1.5f);
}

TEST(ThreeDView, ASphereWithHalfMillimetreColumnsIsRoundInTheMIP)
{
    ProfileScope profile;
    WriteShown(0, 0, 1);
    // The MIP is the only model shown, so it has the whole client area and the sphere is large
    // enough to measure.
    Viewer v(260, 280);
    v.Open(SphereFolder());
    v.doc.SetActiveSeries(0, false);
    v.doc.OnCreate3DModel();
    MCWnd3D* p = v.view.GetModelWindow(C3DViewBase::kModelMIP);
    ASSERT_NE(p, nullptr);
    // The box is 64 x 0.5 by 32 x 1 by 32 slices: a cube.
    EXPECT_FLOAT_EQ(v.view.m_fExtentX, 32.0f);
    EXPECT_FLOAT_EQ(v.view.m_fExtentY, 32.0f);
    // If the voxel size were ignored, 64 columns against 32 rows would draw the sphere twice as
    // wide as high.
    const QRect box = LitBox(p->Grab());
    ASSERT_FALSE(box.isEmpty());
    // A lower bound, because a speck of a few pixels would pass the comparison of width and height
    // as well.
    EXPECT_GT(box.width(), 40);
    EXPECT_LE(std::abs(box.width() - box.height()), 2) << box.width() << " x " << box.height();
}

TEST(ThreeDView, TheIsovalueChangesOnlyWhenTheDragEnds)
{
    ProfileScope profile;
    WriteShown(1, 0, 0);
    Viewer v;
    v.ModelTheSphere();
    MCWnd3D* p = v.view.GetModelWindow(C3DViewBase::kModelIsosurface);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(v.view.m_sliderIsovalue.IsWindowEnabled());
    Scroll(v.view, v.view.m_sliderIsovalue, 20);
    // Still the starting value: a position reported during the drag does not reach the model,
    // otherwise this would be 0.2.
    EXPECT_FLOAT_EQ(p->GetIsovalue(), 0.5f);
    Scroll(v.view, v.view.m_sliderIsovalue, 30);
    // The end of the drag applies the position divided by 100, so 30 becomes 0.3.
    Scroll(v.view, v.view.m_sliderIsovalue, 30, TB_ENDTRACK);
    EXPECT_FLOAT_EQ(p->GetIsovalue(), 0.3f);
    Scroll(v.view, v.view.m_sliderIsovalue, 50, TB_ENDTRACK);
    EXPECT_FLOAT_EQ(p->GetIsovalue(), 0.5f);
}

TEST(ThreeDView, SnapshotNamesCountAcrossTheThreeCommandsAndAFailedSaveIsReported)
{
    ProfileScope profile;
    WriteShown(1, 1, 1);
    Viewer v;
    v.ModelTheSphere();
    std::vector<std::string> proposed;
    QTemporaryDir out;
    // Chooses what the dialog hook does: 0 cancels, 1 accepts a path in the temporary folder, and
    // any other value accepts a path in a folder that does not exist.
    int nAnswer = 0;
    CFileDialog::SetAnswerHook(
        [&](CFileDialog& dlg) -> INT_PTR
        {
            // The proposed name has to be read before SetPathName replaces it.
            proposed.push_back(dlg.GetPathName().ToUtf8());
            if (nAnswer == 0) return IDCANCEL;
            dlg.SetPathName(CString::FromUtf8(nAnswer == 1 ? (out.path() + "/mip").toStdString()
                                                           : std::string("/nonexistent-folder/x.bmp")));
            return IDOK;
        });
    for (UINT nID : {C3DView::ID_3D_SAVE_ISOSURFACE, C3DView::ID_3D_SAVE_TRANSFER_FUNCTION})
        v.view.SendMessage(WM_COMMAND, nID, 0);
    nAnswer = 1;
    v.view.SendMessage(WM_COMMAND, C3DView::ID_3D_SAVE_MIP, 0);
    // The first two dialogs were cancelled, yet the third proposes number 3: the counter moves
    // with each dialog, not with each saved file.
    EXPECT_EQ(proposed, (std::vector<std::string>{"Snapshot 1", "Snapshot 2", "Snapshot 3"}));
    // The default extension is added; the picture is a BMP of the window's size.
    const QImage saved(out.path() + "/mip.bmp");
    // A missing or unreadable file gives a null image of size 0 x 0, so this also proves that the
    // file was written.
    EXPECT_EQ(saved.size(), v.view.m_wndMIP.Grab().size());
    nAnswer = 2;
    RecordedBoxes boxes;
    v.view.SendMessage(WM_COMMAND, C3DView::ID_3D_SAVE_ISOSURFACE, 0);
    // The hook refers to locals of this test, so it must not stay installed after they are gone.
    CFileDialog::SetAnswerHook(nullptr);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"The image could not be saved"}));
    // The folder is remembered although the save failed, with its trailing slash.
    EXPECT_EQ(v.view.m_strSnapshotFolder, CString(u"/nonexistent-folder/"));
}

TEST(ThreeDView, AModelWindowThatCannotBeMadeIsReportedAndKeptFromLaterCommands)
{
    ProfileScope profile;
    // So low that the caption takes the whole tile: the window would have no height.
    Viewer v(388, 12);
    // No switches were written, so only the transfer function is shown; one window is attempted
    // and one message box expected.
    CDicomSeries* pSphere = v.Open(SphereFolder());
    RecordedBoxes boxes;
    v.view.CreateModel(pSphere, 32, 32, 32);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"3D window could not be created"}));
    EXPECT_TRUE(boxes.types[0] & MB_ICONERROR);
    EXPECT_EQ(v.view.m_wndTransferFunction.GetSafeHwnd(), nullptr);
    EXPECT_EQ(v.view.GetModelWindow(C3DViewBase::kModelTransferFunction), nullptr);
    // Nothing is checked after these two calls: the test passes if they get by without the missing
    // window.
    v.view.SendMessage(WM_COMMAND, C3DView::ID_3D_MOIRE_REDUCTION, 0);
    v.view.SetOpacityStrength(2.5f);
}

// ---- the tool windows ----

TEST(ThreeDView, CameraDialogShowsTurnsAndResetsTheTickedModels)
{
    ProfileScope profile;
    WriteShown(1, 1, 1);
    Viewer v;
    CDlg3DCamera dlg;
    ASSERT_TRUE(dlg.Create(1054, nullptr));
    // The link runs both ways: the dialog turns the models through this pointer, and the view
    // brings the dialog's sliders up to date through the next one.
    dlg.m_p3DView = &v.view;
    v.view.m_pDlgCamera = &dlg;
    CDicomSeries* pSphere = v.Open(SphereFolder());
    v.doc.SetActiveSeries(0, false);
    v.doc.OnCreate3DModel();
    // The rotations are in degrees and the position in hundredths with the sign turned: π/2 shows
    // as 90 and a distance of -1.5 as 150.
    EXPECT_EQ((std::vector<int>{dlg.m_sliderRotationX.GetPos(), dlg.m_sliderRotationY.GetPos(),
                                dlg.m_sliderRotationZ.GetPos(), dlg.m_sliderPosition.GetPos()}),
              (std::vector<int>{90, 0, 0, 150}));
    for (CButton* pBox : {&dlg.m_checkIsosurface, &dlg.m_checkTransferFunction, &dlg.m_checkMIP})
        EXPECT_TRUE(pBox->GetCheck() && pBox->IsWindowEnabled());

    // Only the MIP box ticked: "Roatation Y" 45 turns the MIP alone, by π/4.
    dlg.m_checkIsosurface.SetCheck(0);
    dlg.m_checkTransferFunction.SetCheck(0);
    // SetCheck sends no notification, so the dialog learns of the changed boxes only from this
    // command.
    dlg.SendMessage(WM_COMMAND, WPARAM(6573), 0);
    Scroll(dlg, dlg.m_sliderRotationY, 45);
    EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetRotationY(), static_cast<float>(std::numbers::pi / 4));
    EXPECT_FLOAT_EQ(v.view.m_wndIsosurface.GetRotationY(), 0.0f);
    EXPECT_FLOAT_EQ(v.view.m_wndTransferFunction.GetRotationY(), 0.0f);
    Scroll(dlg, dlg.m_sliderPosition, 300);
    EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetDistance(), -3.0f);

    // "Reset" brings the ticked model back to the camera of the last rebuild; the boxes then follow
    // the models that exist.
    dlg.SendMessage(WM_COMMAND, WPARAM(8054), 0);
    EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetRotationY(), 0.0f);
    EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetDistance(), -1.5f);
    // Unticked above and ticked again by the reset, because its model exists.
    EXPECT_TRUE(dlg.m_checkIsosurface.GetCheck());

    // No box ticked: nothing to turn.
    for (CButton* pBox : {&dlg.m_checkIsosurface, &dlg.m_checkTransferFunction, &dlg.m_checkMIP})
        pBox->SetCheck(0);
    dlg.SendMessage(WM_COMMAND, WPARAM(6535), 0);
    // The list's type is spelled out because sliders and a button have only their base class in
    // common.
    for (CWnd* pWnd : std::initializer_list<CWnd*>{&dlg.m_sliderRotationX, &dlg.m_sliderRotationY,
                                                   &dlg.m_sliderRotationZ, &dlg.m_sliderPosition, &dlg.m_btnReset})
        EXPECT_FALSE(pWnd->IsWindowEnabled());
    // The view does not own the dialog, so its pointer is cleared before the window goes.
    v.view.m_pDlgCamera = nullptr;
    dlg.DestroyWindow();
    (void)pSphere;
}

TEST(ThreeDView, BrightnessStartsAtTenSetsBothVolumeModelsAndIsStored)
{
    ProfileScope profile;
    WriteShown(1, 1, 1);
    Viewer v;
    CDicomSeries* pSphere = v.Open(SphereFolder());
    {
        CDlg3DBrightness dlg;
        // The dialog gets the document and finds the view through it, unlike the camera dialog,
        // which is given the view itself.
        dlg.m_pDoc = &v.doc;
        ASSERT_TRUE(dlg.Create(1044, nullptr));
        EXPECT_EQ(dlg.m_sliderBrightness.GetPos(), 10);
        v.view.m_pDlgBrightness = &dlg;
        v.view.CreateModel(pSphere, 32, 32, 32);
        // At creation the transfer-function model counts half a step more.
        EXPECT_FLOAT_EQ(v.view.m_wndTransferFunction.GetEffectFloat("Brightness"), 1.5f);
        // The position is unchanged, but a scroll sets both models to the position divided by 10,
        // without the extra half: 10 gives 1.0.
        Scroll(dlg, dlg.m_sliderBrightness, 10);
        EXPECT_FLOAT_EQ(v.view.m_wndTransferFunction.GetEffectFloat("Brightness"), 1.0f);
        EXPECT_FLOAT_EQ(v.view.m_wndMIP.GetEffectFloat("Brightness"), 1.0f);
        Scroll(dlg, dlg.m_sliderBrightness, 17);
        v.view.m_pDlgBrightness = nullptr;
        dlg.DestroyWindow();
    }
    // Read after the dialog is destroyed. The default of 0 would show a missing key, which the
    // dialog's own default of 10 could hide.
    EXPECT_EQ(AfxGetApp()->GetProfileInt(u"Settings", u"3D Brightness", 0), 17);
}

// ---- the document ----

TEST(ThreeDView, ClosingOrMovingTheModelledSeriesClearsTheModel)
{
    ProfileScope profile;
    Viewer v;
    CDicomSeries* pSphere = v.Open(SphereFolder());
    // The same folder again, so the two series have equal content; the view has to tell them apart
    // by the series, not by what they hold.
    v.Open(SphereFolder());
    v.doc.SetActiveSeries(0, false);
    v.doc.OnCreate3DModel();
    ASSERT_NE(v.view.GetModelWindow(C3DViewBase::kModelTransferFunction), nullptr);
    // Another series closing leaves the model alone.
    v.doc.CloseSeries(1);
    EXPECT_NE(v.view.GetVolume(), nullptr);
    // The modelled series itself: the view must let go of its pointer, the volume and the model's
    // window together.
    v.doc.CloseSeries(0);
    EXPECT_EQ(v.view.m_pSeries, nullptr);
    EXPECT_EQ(v.view.GetVolume(), nullptr);
    EXPECT_EQ(v.view.m_wndTransferFunction.GetSafeHwnd(), nullptr);
    (void)pSphere;
}

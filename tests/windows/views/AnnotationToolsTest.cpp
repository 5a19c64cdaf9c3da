// The text and arrow tools, the annotation drags, context menus and commands, and the view's keys, driven
// through the view's mouse and key handlers with the modal dialogs and menus answered by the test driver.
#include "CAnnotation.h"
#include "CAnnotations.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDlgAddAnnotation.h"
#include "CFontDialog.h"
#include "CWinApp.h"
#include "FrontEndServices.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MouseTools.h"
#include "PointerGestures.h"
#include "ViewTestFiles.h"
#include "ViewerFixture.h"
#include "WinInput.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* const kScript = "tests/windows/views/make_annotation_files.py";

class AnnoView : public CDicomImageView
{
  public:
    using CDicomImageView::CDicomImageView;
    using CDicomImageView::m_bRectROITool;
    using CDicomImageView::m_clCobbAngle;
    using CDicomImageView::m_clPolyline;
    using CDicomImageView::m_bMeasureCobbAngle;
    using CDicomImageView::m_bPolyline;
    using CDicomImageView::m_nClicks;
};

// A one-tile frames view of a fixture file shown at scale 4 from (10, 10), with the keys and the pointer
// answered by the test and the dialogs, messages and menus by the driver.
struct AnnoViewer : PointerGestures<AnnoViewer>
{
    explicit AnnoViewer(const char* file, const char* script = kScript) : view(&doc)
    {
        SetKeyStateHook([this](int vk) { return keys.count(vk) > 0; });
        SetCursorPosHook([this] { return cursor; });
        // The core asks the front end for the document's switch, as the program answers it.
        FrontEndServices s = m_services;
        s.getApplyAnnotationsToRange = []
        {
            CDicomDoc* pDoc = g_pDicomDoc.load();
            return pDoc && pDoc->m_bApplyAnnotationsToRange;
        };
        SetFrontEndServices(s);
        view.OnCreate(1, 1);
        view.OnSize(808, 630);
        ViewTestFiles(); // frame bitmaps
        auto* pSeries = new CDicomSeries;
        const QString dir = script ? ScriptFiles(script) : ViewTestFiles();
        CStringA path((dir + "/" + file).toLocal8Bit().constData());
        EXPECT_TRUE(pSeries->OpenFile(path)) << file;
        doc.AddSeries(pSeries);
        LayTile(*view.GetMode().GetTile(0), 4.0, CRect(10, 10, 266, 266), CRect(0, 0, 64, 64));
        view.UpdateTileImageSizes(false);
    }
    ~AnnoViewer()
    {
        SetFrontEndServices(m_services);
        SetKeyStateHook(nullptr);
        SetCursorPosHook(nullptr);
        g_nMouseTool = TOOL_PAN_HAND;
    }
    CDicomSeries& Series() { return *doc.GetActiveSeries(); }
    // Sets the series' frame range and shows the frame given.
    void ShowRange(unsigned long from, unsigned long to, int active)
    {
        Series().SetFrameRangeFrom(from);
        Series().SetFrameRangeTo(to);
        doc.SetActiveFrame(active);
    }
    CDicomFrame& Frame(unsigned long n) { return *Series().GetFrame(n); }
    // Client point of an image pixel (the middle of its 4 x 4 block).
    static CPoint At(int x, int y) { return CPoint(10 + 4 * x + 2, 10 + 4 * y + 2); }
    void Press(CPoint pt)
    {
        cursor = pt;
        view.OnLButtonDown(MK_LBUTTON, pt);
    }
    void Move(CPoint pt)
    {
        cursor = pt;
        view.OnMouseMove(MK_LBUTTON, pt);
    }
    void Release(CPoint pt)
    {
        cursor = pt;
        view.OnLButtonUp(0, pt);
    }
    void Command(UINT nID) { view.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }
    bool Enabled(UINT nID)
    {
        CCmdUI ui(nID);
        return view.OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr) && ui.m_bEnabled;
    }
    // The text tool at pt, its dialog answered with the text and the range box.
    void PlaceText(CPoint pt, const QString& text, bool bRange)
    {
        g_nMouseTool = TOOL_TEXT;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                qobject_cast<QLineEdit*>(d.GetDlgItem(7008)->GetWidget())->setText(text);
                if (bRange) qobject_cast<QAbstractButton*>(d.GetDlgItem(6503)->GetWidget())->click();
                EXPECT_EQ(static_cast<CDlgAddAnnotation&>(d).m_bApplyToRange, bRange ? TRUE : FALSE);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        Click(pt);
    }

    FrontEndServices m_services = GetFrontEndServices();
    MeasurerScope measurer{7, 14};
    CWinTestDriver driver;
    std::set<int> keys;
    CPoint cursor;
    CDicomDoc doc;
    AnnoView view;
};

std::vector<unsigned long> FramesWith(AnnoViewer& v, uint32_t id)
{
    std::vector<unsigned long> frames;
    for (unsigned long n = 0; n < v.Series().GetFrameCount(); ++n)
        if (v.Frame(n).GetAnnotationByID(static_cast<int>(id))) frames.push_back(n);
    return frames;
}
} // namespace

TEST(AnnotationTools, RangeTextIsOneAnnotationThatDeleteRemovesEverywhere)
{
    AnnoViewer v("ct10.dcm");
    v.ShowRange(3, 7, 5);

    v.PlaceText(AnnoViewer::At(5, 6), "Lesion", true);
    ASSERT_EQ(v.Frame(5).GetAnnotationCount(), 1ul);
    const CAnnotation* pText = v.Frame(5).GetAnnotation(0ul);
    EXPECT_STREQ(pText->GetText(), "Lesion");
    EXPECT_EQ(CPoint(pText->GetOffsetX(), pText->GetOffsetY()), CPoint(5, 6));
    const uint32_t id = pText->GetID();
    EXPECT_EQ(FramesWith(v, id), (std::vector<unsigned long>{3, 4, 5, 6, 7}));

    // Frame 8 holds a text of its own, selected there.
    v.doc.SetActiveFrame(8);
    v.PlaceText(AnnoViewer::At(20, 20), "Keep", false);
    ASSERT_EQ(v.Frame(8).GetAnnotationCount(), 1ul);
    const uint32_t kept = v.Frame(8).GetAnnotation(0ul)->GetID();
    EXPECT_TRUE(v.Frame(8).GetAnnotation(0ul)->IsSelected());

    // With the switch on, the text chosen on frame 5 goes from every frame; what frame 8 has selected stays.
    v.doc.m_bApplyAnnotationsToRange = true;
    v.doc.SetActiveFrame(5);
    v.view.SelectAnnotationAtPoint(0, AnnoViewer::At(6, 7));
    ASSERT_TRUE(v.Enabled(ID_ANNOTATION_TEXT_DELETE));
    v.Command(ID_ANNOTATION_TEXT_DELETE);
    EXPECT_TRUE(FramesWith(v, id).empty());
    EXPECT_EQ(FramesWith(v, kept), std::vector<unsigned long>{8});

    // Without the switch only the active frame loses its copy.
    v.doc.m_bApplyAnnotationsToRange = false;
    v.PlaceText(AnnoViewer::At(5, 6), "Range", true);
    const uint32_t id2 = v.Frame(5).GetAnnotation(0ul)->GetID();
    v.view.SelectAnnotationAtPoint(0, AnnoViewer::At(6, 7));
    v.Command(ID_ANNOTATION_TEXT_DELETE);
    EXPECT_EQ(FramesWith(v, id2), (std::vector<unsigned long>{3, 4, 6, 7}));
}

TEST(AnnotationTools, AddToRangeFillsOtherFramesAndColourStaysOnTheActiveOne)
{
    AnnoViewer v("ct10.dcm");
    v.ShowRange(3, 7, 4);
    g_nMouseTool = TOOL_ARROW;
    v.Click(AnnoViewer::At(10, 10));
    v.Move(AnnoViewer::At(30, 12));
    v.Click(AnnoViewer::At(30, 12));
    ASSERT_EQ(v.Frame(4).GetAnnotationCount(), 1ul);
    const CAnnotation* pArrow = v.Frame(4).GetAnnotation(0ul);
    EXPECT_EQ(pArrow->GetType(), _MANNOTATION::ARROW);
    EXPECT_EQ(pArrow->GetPoint(0), CPoint(10, 10));
    EXPECT_EQ(pArrow->GetPoint(1), CPoint(30, 12));
    const uint32_t id = pArrow->GetID();

    ASSERT_TRUE(v.Enabled(ID_ANNOTATION_ARROW_ADD_TO_RANGE));
    EXPECT_FALSE(v.Enabled(ID_ANNOTATION_TEXT_ADD_TO_RANGE));
    v.Command(ID_ANNOTATION_ARROW_ADD_TO_RANGE);
    EXPECT_EQ(FramesWith(v, id), (std::vector<unsigned long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The chooser answers pure blue; only the active frame's arrow takes it.
    const _MRGBQUAD before = v.Frame(6).GetAnnotation(0ul)->GetColor();
    v.driver.colorAnswer = [](COLORREF, COLORREF*, COLORREF& chosen)
    {
        chosen = RGB(0, 0, 255);
        return IDOK;
    };
    v.Command(ID_ANNOTATION_ARROW_COLOR);
    EXPECT_EQ(v.Frame(4).GetAnnotationByID(static_cast<int>(id))->GetColor(), (_MRGBQUAD{255, 0, 0, 0}));
    EXPECT_EQ(v.Frame(6).GetAnnotation(0ul)->GetColor(), before);

    // Deleting the arrow touches the active frame only.
    v.Command(ID_ANNOTATION_ARROW_DELETE);
    EXPECT_EQ(FramesWith(v, id).size(), 9u);
    EXPECT_EQ(v.Frame(4).GetAnnotationCount(), 0ul);
}

TEST(AnnotationTools, MoveToolDragsAnArrowEndOrTheWholeArrowAndTextsStopAtTheEdge)
{
    AnnoViewer v("ct10.dcm");
    g_nMouseTool = TOOL_ARROW;
    v.Click(AnnoViewer::At(10, 10));
    v.Move(AnnoViewer::At(30, 10));
    v.Click(AnnoViewer::At(30, 10));
    CAnnotation* pArrow = v.Frame(0).GetAnnotation(0ul);

    g_nMouseTool = TOOL_MOVE;
    // On the end: the end moves.
    v.Drag(AnnoViewer::At(30, 10), AnnoViewer::At(30, 20));
    EXPECT_EQ(pArrow->GetPoint(0), CPoint(10, 10));
    EXPECT_EQ(pArrow->GetPoint(1), CPoint(30, 20));
    // Elsewhere on the arrow: the whole arrow moves by its offset.
    v.Drag(AnnoViewer::At(20, 15), AnnoViewer::At(22, 18));
    EXPECT_EQ(pArrow->GetPoint(0), CPoint(10, 10));
    EXPECT_EQ(CPoint(pArrow->GetOffsetX(), pArrow->GetOffsetY()), CPoint(2, 3));
    // A step that would put a point off the image is refused.
    v.Drag(AnnoViewer::At(20, 15), AnnoViewer::At(0, 15));
    EXPECT_EQ(CPoint(pArrow->GetOffsetX(), pArrow->GetOffsetY()), CPoint(2, 3));

    // A text dragged against the right edge stops with its box short of it.
    v.PlaceText(AnnoViewer::At(40, 40), "T", false);
    CAnnotation* pText = v.Frame(0).GetAnnotation(1ul);
    const CRect box = pText->GetBoundaryRect();
    ASSERT_GT(box.Width(), 0);
    g_nMouseTool = TOOL_MOVE;
    v.Press(AnnoViewer::At(40, 40));
    for (int x = 41; x < 64; ++x)
        v.Move(AnnoViewer::At(x, 40));
    v.Release(AnnoViewer::At(63, 40));
    EXPECT_LT(box.right + pText->GetOffsetX(), 64);
    EXPECT_EQ(box.right + pText->GetOffsetX(), 63);
}

TEST(AnnotationTools, RightClickShowsTheMenuOfTheItemUnderThePointer)
{
    AnnoViewer v("ct10.dcm");
    v.PlaceText(AnnoViewer::At(5, 5), "Menu", false);
    g_nMouseTool = TOOL_DISTANCE;
    v.Click(AnnoViewer::At(20, 40));
    v.Move(AnnoViewer::At(50, 40));
    v.Click(AnnoViewer::At(50, 40));

    const auto rightClick = [&](int tool, CPoint pt, UINT answer)
    {
        g_nMouseTool = tool;
        v.driver.menus.clear();
        v.driver.menuAnswer = answer;
        v.view.OnRButtonDown(MK_RBUTTON, pt);
        v.view.OnRButtonUp(0, pt);
        return v.driver.menus.empty() ? std::vector<CString>{} : v.driver.menus.back().items;
    };
    EXPECT_EQ(rightClick(TOOL_TEXT, AnnoViewer::At(6, 6), 0),
              (std::vector<CString>{u"&Edit...", u"&Delete", u"", u"&Add to frame range"}));
    EXPECT_EQ(rightClick(TOOL_MOVE, AnnoViewer::At(35, 40), 0),
              (std::vector<CString>{u"&Font...", u"&Color...", u"", u"&Delete", u"", u"&Add to frame range"}));
    // Nothing under the pointer: no menu.
    EXPECT_TRUE(rightClick(TOOL_TEXT, AnnoViewer::At(60, 60), 0).empty());

    // The chosen item runs on the item clicked: the distance goes from the active frame.
    rightClick(TOOL_DISTANCE, AnnoViewer::At(35, 40), ID_ANNOTATION_MEASURE_DELETE);
    ASSERT_EQ(v.Frame(0).GetAnnotationCount(), 1ul);
    EXPECT_EQ(v.Frame(0).GetAnnotation(0ul)->GetType(), _MANNOTATION::TEXT);
}

TEST(AnnotationTools, DistanceToolOnAnEmptyUltrasoundFrameShowsTheRegionMenu)
{
    AnnoViewer v("us2.dcm", nullptr);
    g_nMouseTool = TOOL_DISTANCE;
    v.view.OnRButtonDown(MK_RBUTTON, AnnoViewer::At(30, 30));
    ASSERT_EQ(v.driver.menus.size(), 1u);
    EXPECT_EQ(v.driver.menus[0].items.back(), u"Set Active &US Region...");
    EXPECT_EQ(v.driver.menus[0].items.size(), 6u);
}

TEST(AnnotationTools, OneFrameSeriesHasNoAddToRange)
{
    AnnoViewer v("latin1.dcm");
    v.PlaceText(AnnoViewer::At(5, 5), "One", false);
    EXPECT_TRUE(v.Enabled(ID_ANNOTATION_TEXT_EDIT));
    EXPECT_FALSE(v.Enabled(ID_ANNOTATION_TEXT_ADD_TO_RANGE));
    EXPECT_FALSE(v.Enabled(ID_ANNOTATION_ARROW_COLOR));
}

TEST(AnnotationTools, EditChangesTheTextOnTheRangeWhileTheSwitchIsOn)
{
    AnnoViewer v("ct10.dcm");
    v.ShowRange(2, 4, 3);
    v.PlaceText(AnnoViewer::At(5, 5), "Old", true);
    const uint32_t id = v.Frame(3).GetAnnotation(0ul)->GetID();
    v.doc.m_bApplyAnnotationsToRange = true;
    v.view.SelectAnnotationAtPoint(0, AnnoViewer::At(6, 6));
    CString title;
    v.driver.AnswerModal(
        [&](CDialog& d)
        {
            static_cast<MCDialogEx&>(d).GetTitle(title);
            auto* box = qobject_cast<QLineEdit*>(d.GetDlgItem(7008)->GetWidget());
            EXPECT_EQ(box->text(), "Old");
            box->setText("New");
            d.SendMessage(WM_COMMAND, IDOK);
        });
    v.Command(ID_ANNOTATION_TEXT_EDIT);
    EXPECT_EQ(title, u"Edit Annotation");
    for (unsigned long n : {2ul, 3ul, 4ul})
        EXPECT_STREQ(v.Frame(n).GetAnnotationByID(static_cast<int>(id))->GetText(), "New") << n;
    EXPECT_TRUE(v.Frame(3).GetAnnotationByID(static_cast<int>(id))->IsSelected());
}

TEST(AnnotationTools, MeasurementFontTakesFaceAndStyleButNotTheSizeOnTheActiveFrame)
{
    AnnoViewer v("ct10.dcm");
    v.doc.SetActiveFrame(2);
    g_nMouseTool = TOOL_DISTANCE;
    v.Click(AnnoViewer::At(20, 40));
    v.Move(AnnoViewer::At(50, 40));
    v.Click(AnnoViewer::At(50, 40));
    ASSERT_EQ(v.Frame(2).GetAnnotationCount(), 1ul);
    CAnnotation* pDistance = v.Frame(2).GetAnnotation(0ul);
    const uint32_t id = pDistance->GetID();
    const int size = pDistance->GetFontSize();
    const std::string face = pDistance->GetFontName();
    v.Command(ID_ANNOTATION_MEASURE_ADD_TO_RANGE);

    // Cancel changes nothing.
    v.Command(ID_ANNOTATION_MEASURE_FONT);
    ASSERT_EQ(v.driver.fontRequests.size(), 1u);
    EXPECT_EQ(v.driver.fontRequests[0].flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT));
    EXPECT_EQ(v.driver.fontRequests[0].font.lfHeight, -16);
    EXPECT_EQ(CString(v.driver.fontRequests[0].font.lfFaceName).ToUtf8(), face);
    EXPECT_EQ(std::string(v.Frame(2).GetAnnotation(0ul)->GetFontName()), face);

    v.driver.fontAnswer = [](LOGFONT& f, DWORD)
    {
        f.lfHeight = -48;
        f.lfWeight = 700;
        f.lfUnderline = 1;
        const std::u16string name = u"Courier New";
        std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), u'\0');
        std::copy(name.begin(), name.end(), f.lfFaceName);
        return IDOK;
    };
    // The label is measured again in the chosen face, with the file's character set.
    static std::string measuredFace;
    static CStringA measuredCharset;
    FrontEndServices s = GetFrontEndServices();
    s.getTextExtent = [](CAnnotation& a, CStringA codePage)
    {
        measuredFace = a.GetFontName();
        measuredCharset = codePage;
        return CSize(77, 15);
    };
    SetFrontEndServices(s);
    v.Command(ID_ANNOTATION_MEASURE_FONT);
    EXPECT_EQ(measuredFace, "Courier New");
    EXPECT_EQ(measuredCharset, v.Frame(2).GetDicomFile()->GetCodePageString());
    const CAnnotation* pChanged = v.Frame(2).GetAnnotationByID(static_cast<int>(id));
    ASSERT_NE(pChanged, nullptr);
    EXPECT_STREQ(pChanged->GetFontName(), "Courier New");
    EXPECT_EQ(pChanged->GetFontWeight(), 700);
    EXPECT_TRUE(pChanged->GetUnderline());
    EXPECT_EQ(pChanged->GetFontSize(), size);
    EXPECT_TRUE(pChanged->IsSelected());
    EXPECT_EQ(pChanged->GetBoundaryRect(), CRect(0, 0, 77, 15));
    // The copies on the other frames keep their font.
    EXPECT_EQ(std::string(v.Frame(5).GetAnnotationByID(static_cast<int>(id))->GetFontName()), face);
}

// ---------------------------------------------------------------- keys

TEST(ImageViewKeys, FrameKeysCommandLettersAndPresetDigits)
{
    AnnoViewer v("ct10.dcm");
    QWidget mainWidget;
    CWnd main;
    main.Attach(&mainWidget);
    std::vector<UINT> sent;
    main.MapCommandRange(ID_WINDOW_PRESET_DEFAULT, ID_WINDOW_PRESET_LAST, [&](UINT n) { sent.push_back(n); });
    for (UINT n : {ID_TOOL_PAN_HAND, ID_TOOL_LEVEL_WINDOW, ID_TOOL_ROI, ID_TOOL_DYNAMIC_ZOOM})
        main.MapCommand(n, [&sent, n] { sent.push_back(n); });
    CWnd* pPrevious = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &main;

    v.doc.SetActiveFrame(4);
    const std::vector<std::pair<UINT, int>> steps = {{VK_UP, 0},   {VK_END, 9},   {VK_HOME, 0},  {VK_DOWN, 9},
                                                     {VK_LEFT, 8}, {VK_RIGHT, 9}, {VK_PRIOR, 0}, {VK_NEXT, 9}};
    for (auto [key, frame] : steps)
    {
        v.view.OnKeyDown(key, 1, 0);
        EXPECT_EQ(v.Series().GetActiveFrame(), frame) << key;
    }
    for (char c : std::string("05PpWwRrDdxZ"))
        v.view.OnChar(static_cast<UINT>(c), 1, 0);
    EXPECT_EQ(sent, (std::vector<UINT>{41000, 41005, 32802, 32802, 32803, 32803, 32835, 32835, 32806, 32806}));

    // While the rubber rectangle of an ROI is dragged no key acts.
    v.view.m_bRectROITool = true;
    v.view.OnKeyDown(VK_HOME, 1, 0);
    EXPECT_EQ(v.Series().GetActiveFrame(), 9);
    v.view.m_bRectROITool = false;
    AfxGetApp()->m_pMainWnd = pPrevious;
}

TEST(ImageViewKeys, EscapeAndBackspaceOnCobbAnglesAndPolylines)
{
    AnnoViewer v("ct10.dcm");
    // A Cobb angle with its first line and the start of its second: Esc drops it all.
    g_nMouseTool = TOOL_COBB_ANGLE;
    for (CPoint p : {CPoint(10, 10), CPoint(30, 10), CPoint(10, 30)})
        v.Click(AnnoViewer::At(p.x, p.y));
    ASSERT_EQ(v.view.m_nClicks, 3);
    v.view.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_FALSE(v.view.m_bMeasureCobbAngle);
    EXPECT_EQ(v.view.m_clCobbAngle.GetLineCount(), 0ul);
    EXPECT_EQ(v.view.m_nClicks, 0);

    // Backspace at three clicks removes the second line and keeps the first fixed.
    for (CPoint p : {CPoint(10, 10), CPoint(30, 10), CPoint(10, 30)})
        v.Click(AnnoViewer::At(p.x, p.y));
    v.view.OnKeyDown(VK_BACK, 1, 0);
    EXPECT_EQ(v.view.m_nClicks, 2);
    ASSERT_EQ(v.view.m_clCobbAngle.GetLineCount(), 1ul);
    EXPECT_EQ(v.view.m_clCobbAngle.GetLine(0)->GetLastPoint(), CPoint(30, 10));
    v.view.OnKeyDown(VK_ESCAPE, 1, 0);

    // A polyline of one segment ends with Backspace.
    g_nMouseTool = TOOL_POLYLINE;
    v.Click(AnnoViewer::At(10, 10));
    v.Move(AnnoViewer::At(20, 20));
    ASSERT_TRUE(v.view.m_bPolyline);
    v.view.OnKeyDown(VK_BACK, 1, 0);
    EXPECT_FALSE(v.view.m_bPolyline);
    EXPECT_EQ(v.view.m_nClicks, 0);
    EXPECT_EQ(v.Frame(0).GetPolylineCount(), 0);

    // Esc with nothing under construction changes nothing.
    v.view.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(v.view.m_nClicks, 0);
}

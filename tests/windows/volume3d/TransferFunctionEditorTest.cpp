// The transfer-function editor driven with the mouse: what each press, drag and menu command does to the
// function's points, and what the graph shows of the volume's histogram and isovalue.
#include "CMenu.h"
#include "CWinTestDriver.h"
#include "CWndTransferFunction.h"
#include "ITransferFunctionView.h"
#include "MCVolume.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Calls the editor's mouse and command handlers at pixel positions worked out from its plot
// rectangle, then checks the points, the colour table and the rendered image. The fixture puts the
// editor in a plain parent window and gives it a three-point function and a fake view, which
// records the strengths and smoothness values it receives and supplies the volume and isovalue for
// the graph. The view source has to be set before the function, because giving the editor a
// function already sends values to the view. Hooks stand in for the popup menu and the keyboard,
// and have to be taken out again after use.
class FakeView : public ITransferFunctionView
{
  public:
    MCWnd3D* GetTransferFunctionWindow() override { return nullptr; }
    const MCVolume* GetVolume() const override { return pVolume; }
    int GetIsovaluePosition() const override { return nIsovalue; }
    void SetOpacityStrength(float v) override { strengths.push_back(v); }
    void SetSmoothness(int v) override { smoothness.push_back(v); }

    const MCVolume* pVolume = nullptr;
    int nIsovalue = 50;
    std::vector<float> strengths;
    std::vector<int> smoothness;
};

// Each point is red, green, blue, opacity and position. Moving the first point off 0 leaves a
// stretch at the left of the plot that no pair of points encloses.
CTransferFunction ThreePoints(float firstPosition = 0)
{
    CTransferFunction tf(
        u"Test", 25, 4,
        {{0, 0, 0, 0.2f, firstPosition}, {200, 100, 0, 0.5f, 0.5f}, {255, 255, 255, 0.8f, 1.0f}});
    // The table is derived from the points, so it has to be built after they are in place.
    tf.BuildTable();
    return tf;
}

class EditorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_parent.Attach(new QWidget);
        m_parent.GetWidget()->resize(640, 320);
        ASSERT_TRUE(m_editor.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &m_parent, 1000));
        m_editor.m_fnGet3DView = [this] { return &m_view; };
        m_editor.SetTransferFunction(ThreePoints());
        // Rendered once before the plot rectangle is used, since the pixel positions in these
        // tests are derived from it; an empty rectangle would make them meaningless.
        m_editor.Render();
        ASSERT_FALSE(m_editor.m_rcPlot.IsRectEmpty());
    }
    void TearDown() override
    {
        // The editor's window goes before its parent. Detach hands back the widget that SetUp
        // allocated, so it is deleted here.
        m_editor.DestroyWindow();
        delete m_parent.Detach();
    }
    CPoint At(int i) const
    {
        const CRect& r = m_editor.m_rcPlot;
        const CTFPoint& p = m_editor.m_tf.m_vPoints[static_cast<size_t>(i)];
        // Adding 0.5 rounds to the nearest pixel, and opacity grows upwards from the bottom edge:
        // in a plot of 560 x 200, a point at position 0.5 with opacity 0.2 lies 280 right of the
        // left edge and 40 above the bottom. The point is read at the time of the call, so the
        // result follows earlier drags.
        return CPoint(r.left + static_cast<int>(r.Width() * p.position + 0.5f),
                      r.bottom - static_cast<int>(r.Height() * p.opacity + 0.5f));
    }
    void Drag(CPoint from, CPoint to, UINT flags = 0)
    {
        // One press, one move and one release. The flags carry Shift or Ctrl through all three,
        // while the button's own flag is gone at the release, as in real mouse messages.
        m_editor.OnLButtonDown(MK_LBUTTON | flags, from);
        m_editor.OnMouseMove(MK_LBUTTON | flags, to);
        m_editor.OnLButtonUp(flags, to);
    }
    // A reference to the editor's live points, not a copy: a value needed after a drag has to be
    // saved before it.
    const std::vector<CTFPoint>& Points() const { return m_editor.m_tf.m_vPoints; }

    CWinTestDriver m_driver;
    CWnd m_parent;
    CWndTransferFunction m_editor;
    FakeView m_view;
};

TEST_F(EditorTest, GivingAFunctionSendsItsStrengthAndSmoothnessToTheView)
{
    ASSERT_FALSE(m_view.strengths.empty());
    // The strength is stored in tenths, so 25 arrives as 2.5; the smoothness is passed on as it
    // is.
    EXPECT_FLOAT_EQ(m_view.strengths.back(), 2.5f);
    EXPECT_EQ(m_view.smoothness.back(), 4);
}

TEST_F(EditorTest, EndPointsMoveOnlyInOpacity)
{
    const CRect& r = m_editor.m_rcPlot;
    for (int i : {0, 2})
    {
        // Saved before the drag and compared exactly afterwards, because the position must not be
        // touched at all.
        const float position = Points()[static_cast<size_t>(i)].position;
        // The target is away from the point in both directions; a quarter of the way down from the
        // top means an opacity of 0.75.
        Drag(At(i), CPoint(r.left + r.Width() / 3, r.top + r.Height() / 4));
        EXPECT_EQ(Points()[static_cast<size_t>(i)].position, position) << i;
        EXPECT_FLOAT_EQ(Points()[static_cast<size_t>(i)].opacity, 0.75f) << i;
    }
    // Above the plot the opacity stops at 1; the table follows the points.
    Drag(At(2), CPoint(r.right, r.top - 40));
    EXPECT_EQ(Points()[2].opacity, 1.0f);
    // Entry 511 belongs to the last point, and channel 3 is the opacity after red, green and blue.
    EXPECT_EQ(m_editor.m_tf.m_table[511][3], 1.0f);
}

TEST_F(EditorTest, InnerPointStopsAtItsNeighboursColumn)
{
    const CRect& r = m_editor.m_rcPlot;
    const int W = r.Width();
    const CPoint start = At(1);
    struct Case
    {
        // The neighbours sit on the plot's left and right edges. Their own columns are forbidden,
        // while one pixel inside is allowed.
        int x;
        bool moves;
    } cases[] = {
        {r.left, false}, {r.left + 1, true}, {r.right - 1, true}, {r.right, false}, {r.right + 30, false}};
    for (const Case& c : cases)
    {
        // Each case starts from fresh points, so the start column worked out once stays right.
        m_editor.SetTransferFunction(ThreePoints());
        Drag(start, CPoint(c.x, start.y));
        // A forbidden column is refused, not clamped: the drag's only move is dropped and the
        // point stays at 0.5.
        const float expected = c.moves ? static_cast<float>(c.x - r.left) / W : 0.5f;
        EXPECT_FLOAT_EQ(Points()[1].position, expected) << c.x;
    }
}

TEST_F(EditorTest, CtrlClickBetweenPointsAddsOneOnTheCurve)
{
    const CRect& r = m_editor.m_rcPlot;
    const int W = r.Width();
    // A quarter of the width lies between the points at 0 and 0.5, so the new one becomes index 1.
    const int x = r.left + W / 4;
    m_editor.OnLButtonDown(MK_LBUTTON | MK_CONTROL, CPoint(x, r.top + 5));
    m_editor.OnLButtonUp(MK_CONTROL, CPoint(x, r.top + 5));
    ASSERT_EQ(Points().size(), 4u);
    const CTFPoint& p = Points()[1];
    // c is the middle point's column. With W = 560, dx is 140 and c is 280: the opacity is halfway
    // between 0.2 and 0.5, so 0.35, and the colour is 100, 50, 0. The height of the click plays no
    // part, and the colours are cut to whole numbers.
    const int dx = x - r.left, c = static_cast<int>(W * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(p.position, static_cast<float>(dx) / W);
    EXPECT_FLOAT_EQ(p.opacity, (dx * 0.5f + (c - dx) * 0.2f) / c);
    EXPECT_EQ(p.R, dx * 200 / c);
    EXPECT_EQ(p.G, dx * 100 / c);
    EXPECT_EQ(p.B, 0);

    // Outside the plot, and left of a first point that is not at 0, nothing is added.
    m_editor.OnLButtonDown(MK_LBUTTON | MK_CONTROL, CPoint(r.left + W / 4, r.bottom + 3));
    EXPECT_EQ(Points().size(), 4u);
    m_editor.SetTransferFunction(ThreePoints(0.2f));
    // The click is at 0.1 and the first point at 0.2, so there is no point on the left to
    // interpolate from.
    m_editor.OnLButtonDown(MK_LBUTTON | MK_CONTROL, CPoint(r.left + W / 10, r.top + 50));
    EXPECT_EQ(Points().size(), 3u);
    // Without Ctrl a click beside the points adds nothing either.
    m_editor.OnLButtonDown(MK_LBUTTON, CPoint(r.left + W / 3, r.top + 50));
    EXPECT_EQ(Points().size(), 3u);
}

TEST_F(EditorTest, WindowInputReachesTheEditor)
{
    // A real press with Ctrl between two points, then a drag of the new point by the left button.
    const CRect& r = m_editor.m_rcPlot;
    const QPointF at(r.left + r.Width() / 4, r.top + 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, m_editor.GetWidget()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    // sendEvent delivers at once, so the result can be checked without running the event loop.
    QApplication::sendEvent(m_editor.GetWidget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, m_editor.GetWidget()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(m_editor.GetWidget(), &release);
    // Fatal, because the following drag relies on the new point being at index 1.
    ASSERT_EQ(Points().size(), 4u);

    // Straight down in the same column to the bottom edge, which means opacity 0.
    const QPointF from(At(1).x, At(1).y), to(At(1).x, r.bottom);
    QMouseEvent down(QEvent::MouseButtonPress, from, m_editor.GetWidget()->mapToGlobal(from), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor.GetWidget(), &down);
    // In Qt a move names no button as its cause; the left button appears only among those held
    // down.
    QMouseEvent move(QEvent::MouseMove, to, m_editor.GetWidget()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor.GetWidget(), &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, m_editor.GetWidget()->mapToGlobal(to), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor.GetWidget(), &up);
    EXPECT_EQ(Points()[1].opacity, 0.0f);
    // The release must end the drag, or later moves would go on pulling the point.
    EXPECT_FALSE(m_editor.m_bDrag);
}

TEST_F(EditorTest, ShiftDragMovesTheInnerPointsTogether)
{
    CTransferFunction tf(
        u"Four", 10, 3,
        {{0, 0, 0, 0, 0}, {9, 9, 9, 0.3f, 0.3f}, {9, 9, 9, 0.6f, 0.6f}, {255, 255, 255, 1, 1}});
    tf.BuildTable();
    m_editor.SetTransferFunction(tf);
    const int W = m_editor.m_rcPlot.Width();
    const CPoint from = At(1);
    // The pointer moves 50 pixels right and 100 down, but only the horizontal part counts under
    // Shift.
    Drag(from, CPoint(from.x + 50, from.y + 100), MK_SHIFT);
    // The shift is the distance between two mouse columns divided by the width, so the rounding in
    // At does not enter it.
    EXPECT_FLOAT_EQ(Points()[1].position, 0.3f + 50.0f / W);
    EXPECT_FLOAT_EQ(Points()[2].position, 0.6f + 50.0f / W);
    EXPECT_EQ(Points()[3].position, 1.0f);
    EXPECT_FLOAT_EQ(Points()[1].opacity, 0.3f); // a shift keeps the opacities
    // Shift on an end point selects nothing, so nothing moves.
    Drag(At(3), CPoint(At(3).x - 80, At(3).y), MK_SHIFT);
    EXPECT_EQ(Points()[3].position, 1.0f);
    EXPECT_FLOAT_EQ(Points()[2].position, 0.6f + 50.0f / W);
}

TEST_F(EditorTest, DeleteIsDisabledForTheEnds)
{
    std::vector<UINT> states;
    UINT answer = 0;
    // Takes the place of the open menu: it notes whether Delete is greyed and returns the command
    // to run. An answer of 0 means that nothing was chosen.
    CMenu::SetTrackHook(
        [&](CMenu& menu, CPoint)
        {
            states.push_back(menu.GetMenuState(CWndTransferFunction::ID_DELETE_POINT, MF_BYCOMMAND));
            return answer;
        });
    // The ends come first, so states 0 and 1 belong to them and state 2 to the inner point.
    for (int i : {0, 2, 1})
        m_editor.OnRButtonDown(MK_RBUTTON, At(i));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(states[0] & MF_GRAYED);
    EXPECT_TRUE(states[1] & MF_GRAYED);
    EXPECT_FALSE(states[2] & MF_GRAYED);
    // Beside every point no menu opens.
    m_editor.OnRButtonDown(MK_RBUTTON, CPoint(At(1).x + 20, At(1).y));
    EXPECT_EQ(states.size(), 3u);

    answer = CWndTransferFunction::ID_DELETE_POINT;
    m_editor.OnRButtonDown(MK_RBUTTON, At(1));
    // The hook holds references to this test's locals and must be gone before they are.
    CMenu::SetTrackHook(nullptr);
    ASSERT_EQ(Points().size(), 2u);
    // The selection is dropped with the point, as its old index would now name the last one.
    EXPECT_EQ(m_editor.m_nSelected, -1);
    // The table now runs straight from the first point to the last.
    EXPECT_NEAR(m_editor.m_tf.m_table[255][3], 0.5f, 0.01f);
    // The command itself refuses an end point, whoever sends it.
    m_editor.m_nSelected = 0;
    m_editor.SendMessage(WM_COMMAND, CWndTransferFunction::ID_DELETE_POINT);
    EXPECT_EQ(Points().size(), 2u);
}

TEST_F(EditorTest, ChangeColorRecolorsThePoint)
{
    // Replaces the colour dialog: the chosen colour goes out through the last parameter, and IDOK
    // accepts it.
    m_driver.colorAnswer = [](COLORREF, COLORREF*, COLORREF& chosen)
    {
        chosen = RGB(10, 20, 30);
        return IDOK;
    };
    CMenu::SetTrackHook([](CMenu&, CPoint) { return CWndTransferFunction::ID_CHANGE_COLOR; });
    // An end point on purpose: it cannot be deleted, but its colour can be changed.
    m_editor.OnRButtonDown(MK_RBUTTON, At(2));
    CMenu::SetTrackHook(nullptr);
    EXPECT_EQ(Points()[2].R, 10);
    EXPECT_EQ(Points()[2].G, 20);
    EXPECT_EQ(Points()[2].B, 30);
    // The table keeps colours from 0 to 1, and channel 2 is blue: 30 becomes about 0.118. It must
    // have been rebuilt after the change.
    EXPECT_NEAR(m_editor.m_tf.m_table[511][2], 30 / 255.0f, 1e-6);
}

TEST_F(EditorTest, InvertSwapsColoursAndWithCtrlOpacities)
{
    m_editor.Invert();
    EXPECT_EQ(Points()[0].R, 255);
    EXPECT_EQ(Points()[2].R, 0);
    EXPECT_FLOAT_EQ(Points()[0].opacity, 0.2f);
    // Invert takes no key flags and asks for the key state itself, so Ctrl is simulated here.
    SetKeyStateHook([](int vk) { return vk == VK_CONTROL; });
    m_editor.Invert();
    SetKeyStateHook(nullptr);
    // The second call swaps the colours back and the opacities for the first time, 0.2 with 0.8;
    // the positions stay where they are.
    EXPECT_EQ(Points()[0].R, 0);
    EXPECT_FLOAT_EQ(Points()[0].opacity, 0.8f);
    EXPECT_FLOAT_EQ(Points()[2].opacity, 0.2f);
    EXPECT_EQ(Points()[2].position, 1.0f);
}

TEST_F(EditorTest, PointCursorOverAPoint)
{
    EXPECT_TRUE(m_editor.OnSetCursor(At(1)));
    EXPECT_EQ(GetCursor(), 525);
    // Ten pixels to the side is already off the point, and the editor leaves the cursor alone.
    EXPECT_FALSE(m_editor.OnSetCursor(CPoint(At(1).x + 10, At(1).y)));
}

// Columns of the plot that hold the histogram's grey.
int GreyColumns(const QImage& image, const CRect& plot)
{
    int n = 0;
    // Starts one column inside the left edge and stops before the right one. A column counts when
    // its bar covers the third row above the bottom.
    for (int x = plot.left + 1; x < plot.right; ++x)
        if (image.pixelColor(x, plot.bottom - 3) == QColor(164, 164, 164)) ++n;
    return n;
}

// Pixels of the isovalue's brown around a column, over 20 rows of the plot (the grid's dotted line of the
// same colour gives at most half of one column).
int BrownAround(const QImage& image, int x, const CRect& plot)
{
    // Three columns of 20 rows give at most 60. Two full marker columns reach 40, while the dotted
    // grid line gives about 10, which is why the tests use 40 and 15 as limits.
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int y = plot.top + 20; y < plot.top + 40; ++y)
            if (image.pixelColor(x + dx, y) == QColor(128, 64, 0)) ++n;
    return n;
}

TEST_F(EditorTest, HistogramAndIsovalue)
{
    const CRect plot = m_editor.m_rcPlot;
    EXPECT_EQ(GreyColumns(m_editor.Render(), plot), 0); // no volume

    auto volume = std::make_unique<MCVolume>();
    // The fake view only borrows the volume, which stays with the local pointer.
    m_view.pVolume = volume.get();
    // All bins 0: no scale, so no histogram and no marker.
    QImage image = m_editor.Render();
    EXPECT_EQ(GreyColumns(image, plot), 0);
    const int middle = plot.left + plot.Width() / 2;
    EXPECT_LT(BrownAround(image, middle, plot), 15);

    // The bins run from 100000 to 104095, so they differ little and the last is the largest; its
    // bar belongs at the right edge.
    for (size_t i = 0; i < 4096; ++i)
        volume->m_histogram[i] = 100000u + static_cast<uint32_t>(i);
    image = m_editor.Render();
    EXPECT_GT(GreyColumns(image, plot), plot.Width() / 2);
    // The largest bin reaches the top of the plot.
    EXPECT_EQ(image.pixelColor(plot.right - 3, plot.top + 2), QColor(164, 164, 164));
    // Slider position 50 puts the marker in the middle.
    EXPECT_GE(BrownAround(image, middle, plot), 40);

    // Twenty pixels to the left is clear again, so the marker is narrow and not a filled area.
    EXPECT_LT(BrownAround(image, middle - 20, plot), 15);
}
} // namespace

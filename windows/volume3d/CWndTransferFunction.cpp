/*
 * Edits one transfer function with the mouse and draws it as a curve over the volume's histogram.
 * The control points in m_tf are what the user changes; the table built from them is what the
 * curve, the colour bar and the 3D view read. Handlers that change points therefore finish in
 * PushFunction, which rebuilds the table, repaints and sends it to the view. Draw also computes
 * m_rcPlot, the rectangle by which mouse positions and points are converted into each other, so
 * hit testing depends on a paint having taken place.
 */
#include "CWndTransferFunction.h"

#include "CLocale.h"
#include "CMenu.h"
#include "ITransferFunctionView.h"
#include "MCColorDialog.h"
#include "MCVolume.h"
#include "MCWnd3D.h"
#include "QtConvert.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace
{
// The editor's window: paints through the editor and follows the mouse without a button held.
class TransferFunctionWidget : public QWidget
{
  public:
    TransferFunctionWidget(CWndTransferFunction* pEditor, QWidget* pParent)
        : QWidget(pParent), m_pEditor(pEditor)
    {
        // Draw fills the whole area before anything else, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setAutoFillBackground(false);
    }
    // Null once the editor is gone; paintEvent tests it because the widget can still be there at
    // that time.
    CWndTransferFunction* m_pEditor;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_pEditor) m_pEditor->OnPaint();
    }
};

// The value of a scale multiplied out and rounded to whole pixels, as every layout length of the graph.
int Px(double v)
{
    // Adding 0.5 and truncating rounds lengths that are not negative: 5 * 1.3333 = 6.67 becomes 7.
    return static_cast<int>(v + 0.5);
}

QString Translated(const char16_t* key)
{
    return ToQString(CString(CLocale::LoadText(key)));
}

// "Arial" of that pixel height and weight 600; the character height is the magnitude of int(0.5 - h).
QFont GraphFont(double height)
{
    QFont font(QStringLiteral("Arial"));
    // The cast truncates toward zero, so a height of 12 gives int(-11.5) = -11 and a font of 11
    // pixels. The lower limit of 1 is there because Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, -static_cast<int>(0.5 - height)));
    font.setWeight(QFont::DemiBold);
    return font;
}

QPen Pen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    // Qt's default square cap would lengthen each line by half its width at both ends; a flat cap
    // stops at the given coordinates.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

const QColor kBrown(128, 64, 0);
} // namespace

CWndTransferFunction::CWndTransferFunction()
{
    MapCommand(ID_CHANGE_COLOR, [this] { OnChangeColor(); });
    MapCommand(ID_DELETE_POINT, [this] { OnDeletePoint(); });
}

CWndTransferFunction::~CWndTransferFunction()
{
    // The link back is cut before the window is destroyed, so a paint event that still reaches the
    // widget does not call into a destroyed editor. Without a widget the cast yields null and
    // nothing is cut.
    if (auto* w = dynamic_cast<TransferFunctionWidget*>(GetWidget())) w->m_pEditor = nullptr;
    DestroyWindow();
}

BOOL CWndTransferFunction::Create(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID)
{
    // An editor holds one window at a time and needs a parent that already has its widget.
    if (GetWidget() || !pParent || !pParent->GetWidget()) return FALSE;
    auto* w = new TransferFunctionWidget(this, pParent->GetWidget());
    w->setObjectName(QString::number(nID));
    w->setProperty("qm_id", int(nID));
    w->setProperty("qm_class", QStringLiteral("TransferFunctionWnd"));
    w->setProperty("qm_style", uint(dwStyle));
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    w->setVisible((dwStyle & WS_VISIBLE) != 0);
    Attach(w);
    return TRUE;
}

ITransferFunctionView* CWndTransferFunction::Get3DView() const
{
    return m_fnGet3DView ? m_fnGet3DView() : nullptr;
}

void CWndTransferFunction::SetTransferFunction(const CTransferFunction& tf)
{
    // The table is taken over as it is, not rebuilt, so the caller must pass a function whose
    // table matches its points.
    m_tf = tf;
    Invalidate();
    if (ITransferFunctionView* pView = Get3DView())
    {
        if (MCWnd3D* pWnd = pView->GetTransferFunctionWindow())
            pWnd->SetTransferFunction(reinterpret_cast<const float(*)[4]>(m_tf.m_table.data()));
        // Strength is stored in tenths: 10 reaches the view as 1.0. PushFunction leaves out
        // strength and smoothness, since moving points does not change them.
        pView->SetOpacityStrength(static_cast<float>(m_tf.m_nOpacityStrength) / 10.0f);
        pView->SetSmoothness(m_tf.m_nSmoothness);
    }
}

void CWndTransferFunction::PushFunction()
{
    // Must come first: both the repaint and the view read the table, and would otherwise get the
    // curve from before the change.
    m_tf.BuildTable();
    Invalidate();
    if (ITransferFunctionView* pView = Get3DView())
        if (MCWnd3D* pWnd = pView->GetTransferFunctionWindow())
            pWnd->SetTransferFunction(reinterpret_cast<const float(*)[4]>(m_tf.m_table.data()));
}

void CWndTransferFunction::Invert()
{
    // A negative key state means that the key is down. Without Ctrl only the colours are mirrored
    // and the opacity curve keeps its shape.
    const bool bWithOpacity = GetKeyState(VK_CONTROL) < 0;
    // The loop reads from the far end while it writes from the near one, so it needs a copy; in
    // place, the second half would read colours already replaced.
    const std::vector<CTFPoint> old = m_tf.m_vPoints;
    const size_t n = old.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Positions stay put: red, green and blue at 0, 0.3 and 1 become blue, green and red at 0,
        // 0.3 and 1.
        const CTFPoint& from = old[n - 1 - i];
        CTFPoint& to = m_tf.m_vPoints[i];
        to.R = from.R;
        to.G = from.G;
        to.B = from.B;
        if (bWithOpacity) to.opacity = from.opacity;
    }
    PushFunction();
}

CPoint CWndTransferFunction::PointPosition(const CTFPoint& p) const
{
    const CRect& r = m_rcPlot;
    // Window y grows downward, so opacity is subtracted from the bottom. In a plot from x 100 to
    // 612 and y 20 to 220, position 0.25 with opacity 0.75 lands at x 228, y 70.
    return CPoint(r.left + static_cast<int>((r.right - r.left) * p.position + 0.5f),
                  r.bottom - static_cast<int>((r.bottom - r.top) * p.opacity + 0.5f));
}

int CWndTransferFunction::HitTest(CPoint pt) const
{
    // The plot rectangle is empty until it has been drawn, and no point can be hit before that.
    if (m_rcPlot.IsRectEmpty() || m_tf.m_vPoints.empty()) return -1;
    const int t = Px(4 * m_dScaleX);
    for (size_t i = 0; i < m_tf.m_vPoints.size(); ++i)
    {
        const CPoint at = PointPosition(m_tf.m_vPoints[i]);
        // The target is a square around the point, and where points overlap the first in the list
        // wins.
        if (std::abs(at.x - pt.x) <= t && std::abs(at.y - pt.y) <= t) return static_cast<int>(i);
    }
    return -1;
}

void CWndTransferFunction::InsertPoint(CPoint pt)
{
    const CRect& r = m_rcPlot;
    const bool inside = pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom;
    auto& points = m_tf.m_vPoints;
    // The left edge is refused outright, as the first end point belongs there.
    if (!inside || points.empty() || pt.x == r.left) return;
    const int dx = pt.x - r.left;
    const int W = r.right - r.left;
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const int d = static_cast<int>(W * points[i].position + 0.5f);
        const int c = static_cast<int>(W * points[i + 1].position + 0.5f);
        // The gap is compared in pixels and strictly, so a click on the column of an existing
        // point inserts nothing. It also makes n at least 2, which the divisions below need.
        if (!(d < dx && dx < c)) continue;
        const int a = dx - d, b = c - dx, n = c - d;
        const CTFPoint& p0 = points[i];
        const CTFPoint& p1 = points[i + 1];
        CTFPoint p;
        // Each neighbour is weighted by the distance to the other one. With d 100, c 300 and dx
        // 150, a is 50, b is 150 and n is 200, so red values of 0 and 200 give 50.
        p.R = static_cast<uint8_t>(std::min(255, (a * p1.R + b * p0.R) / n));
        p.G = static_cast<uint8_t>(std::min(255, (a * p1.G + b * p0.G) / n));
        p.B = static_cast<uint8_t>(std::min(255, (a * p1.B + b * p0.B) / n));
        // Opacity is interpolated like the colour and the height of the click is ignored, so the
        // new point lies on the line between its neighbours.
        p.opacity = (a * p1.opacity + b * p0.opacity) / static_cast<float>(n);
        p.position = static_cast<float>(dx) / static_cast<float>(W);
        // Going in right after its left neighbour keeps the points sorted by position, which the
        // search above and the drag limits depend on.
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(i) + 1, p);
        PushFunction();
        return;
    }
}

void CWndTransferFunction::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Capture keeps the moves and the release coming when the mouse leaves the window during a
    // drag.
    SetCapture(this);
    m_ptLast = point;
    const int i = HitTest(point);
    const int last = static_cast<int>(m_tf.m_vPoints.size()) - 1;
    if (i >= 0 && (nFlags & MK_SHIFT))
    {
        // Only inner points can take their neighbours along; Shift on an end point selects
        // nothing. The shift drag in OnMouseMove relies on this when it reads the point before the
        // selected one.
        if (i > 0 && i < last)
        {
            m_nSelected = i;
            m_bShiftDrag = true;
        }
        else
            m_nSelected = -1;
    }
    else if (i >= 0)
    {
        m_nSelected = i;
        m_bDrag = true;
    }
    else if (nFlags & MK_CONTROL)
        InsertPoint(point);
}

void CWndTransferFunction::OnMouseMove(UINT, CPoint point)
{
    // Repaints even without a drag, because the dotted line at the curve follows the mouse.
    Invalidate();
    OnSetCursor(point);
    auto& points = m_tf.m_vPoints;
    const int s = m_nSelected;
    if (s < 0 || s >= static_cast<int>(points.size()) || (!m_bDrag && !m_bShiftDrag)) return;
    const int L = m_rcPlot.left, T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    // A plot without width or height would make the divisions below divide by zero.
    if (R == L || B == T) return;
    const int last = static_cast<int>(points.size()) - 1;
    if (m_bDrag)
    {
        // The height of the mouse becomes opacity: with T 20 and B 220, y 70 gives 150 / 200 =
        // 0.75. Beyond the plot it is held at 0 or 1.
        points[s].opacity =
            std::clamp(static_cast<float>(B - point.y) / static_cast<float>(B - T), 0.0f, 1.0f);
        // The end points move only up and down, so the curve keeps covering the whole value axis.
        if (s > 0 && s < last)
        {
            const float d =
                std::clamp(static_cast<float>(point.x - L) / static_cast<float>(R - L), 0.0f, 1.0f);
            const int e = static_cast<int>((R - L) * d + 0.5f);
            // The new column must lie strictly between those of the neighbours, so points neither
            // cross nor share a pixel. If it does not, the position stays while the opacity has
            // already followed the mouse.
            if (static_cast<int>((R - L) * points[s - 1].position + 0.5f) < e &&
                e < static_cast<int>((R - L) * points[s + 1].position + 0.5f))
                points[s].position = d;
        }
    }
    else
    {
        // A shift drag moves by steps since the last event rather than to the mouse position, and
        // leaves opacity alone.
        const float a = static_cast<float>(point.x - m_ptLast.x) / static_cast<float>(R - L);
        if (a > 0)
        {
            // Moving right begins at the last inner point, so each point is tested against a
            // neighbour that has already made room. With points at 0.4 and 0.6, the end at 1 and a
            // step of 0.1, 0.6 becomes 0.7 and then 0.4 becomes 0.5. The first point without room
            // stops the rest as well.
            for (int i = last - 1; i >= s; --i)
            {
                if (points[i + 1].position > points[i].position + a)
                    points[i].position += a;
                else
                    break;
            }
        }
        else
        {
            // Moving left runs the other way for the same reason: the selected point goes first
            // and those to its right follow.
            for (int i = s; i <= last - 1; ++i)
            {
                if (points[i - 1].position < points[i].position + a)
                    points[i].position += a;
                else
                    break;
            }
        }
        m_ptLast = point;
    }
    PushFunction();
}

void CWndTransferFunction::OnLButtonUp(UINT, CPoint point)
{
    m_bDrag = false;
    m_bShiftDrag = false;
    // Without a selection and drag flags, further moves only update the cursor and the dotted
    // line.
    m_nSelected = -1;
    m_ptLast = point;
    m_tf.BuildTable();
    ReleaseCapture();
}

void CWndTransferFunction::OnRButtonDown(UINT, CPoint point)
{
    const int i = HitTest(point);
    if (i < 0) return;
    // The menu commands carry no position, so they find their point through m_nSelected. Setting
    // it starts no drag, as OnMouseMove also asks for a drag flag.
    m_nSelected = i;
    CMenu menu;
    if (!menu.LoadMenu(IDR_POINT_MENU)) return;
    CLocale::TranslateMenu(menu);
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    const int last = static_cast<int>(m_tf.m_vPoints.size()) - 1;
    // The two ends hold the value axis in place: they can be recoloured but not removed.
    pPopup->EnableMenuItem(ID_DELETE_POINT, MF_BYCOMMAND | (i > 0 && i < last ? MF_ENABLED : MF_GRAYED));
    CPoint screen = point;
    // The popup is placed in screen coordinates, while the click came in client ones.
    ClientToScreen(&screen);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CWndTransferFunction::OnSetCursor(CPoint point)
{
    if (HitTest(point) >= 0)
    {
        ::SetCursor(m_hPointCursor);
        return TRUE;
    }
    ::SetCursor(LoadStandardCursor(IDC_ARROW));
    return FALSE;
}

void CWndTransferFunction::OnChangeColor()
{
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_tf.m_vPoints.size())) return;
    CTFPoint& p = m_tf.m_vPoints[m_nSelected];
    MCColorDialog dlg;
    dlg.m_cc.Flags |= CC_FULLOPEN;
    // The dialog opens with the point's present colour, and cancelling leaves the function
    // untouched.
    dlg.m_cc.rgbResult = RGB(p.R, p.G, p.B);
    if (dlg.DoModal() == IDOK)
    {
        const COLORREF c = dlg.GetColor();
        p.R = GetRValue(c);
        p.G = GetGValue(c);
        p.B = GetBValue(c);
        PushFunction();
    }
    m_nSelected = -1;
}

void CWndTransferFunction::OnDeletePoint()
{
    auto& points = m_tf.m_vPoints;
    // The ends stay, as the menu item says: without them the curve would leave the value axis' ends.
    if (m_nSelected <= 0 || m_nSelected >= static_cast<int>(points.size()) - 1) return;
    points.erase(points.begin() + m_nSelected);
    m_nSelected = -1;
    PushFunction();
}

void CWndTransferFunction::OnPaint()
{
    QWidget* w = GetWidget();
    if (!w) return;
    // The picture is finished off screen and then copied in one go, so partly drawn states do not
    // show.
    const QImage image = Render();
    QPainter painter(w);
    painter.drawImage(0, 0, image);
}

QImage CWndTransferFunction::Render()
{
    QWidget* w = GetWidget();
    // The size is kept at 1 by 1 or more, so there is an image to paint on even without a widget.
    const int cx = w ? std::max(1, w->width()) : 1, cy = w ? std::max(1, w->height()) : 1;
    QImage image(cx, cy, QImage::Format_RGB32);
    QPainter painter(&image);
    Draw(painter, cx, cy);
    return image;
}

void CWndTransferFunction::Draw(QPainter& painter, int cx, int cy)
{
    const double sx = m_dScaleX, sy = m_dScaleY;
    painter.fillRect(0, 0, cx, cy, QColor(230, 230, 220));
    painter.setBackgroundMode(Qt::TransparentMode);

    // The value axis caption, turned to read upward along the left edge.
    const QFont fontA = GraphFont(12 * sx);
    const QFontMetrics metricsA(fontA);
    const QString opacity = Translated(u"Opacity");
    const int opacityWidth = metricsA.horizontalAdvance(opacity);
    painter.setFont(fontA);
    painter.setPen(kBrown);
    painter.save();
    // After the turn by -90 degrees text runs upward from the origin, so the origin lies one text
    // width below the wanted top. At scale 1, a caption 50 pixels wide starts at y 60 and ends at
    // y 10.
    painter.translate(Px(3 * sx), Px(10 * sy) + opacityWidth);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, opacityWidth + 1, metricsA.height()), Qt::AlignLeft | Qt::AlignTop, opacity);
    painter.restore();
    const int textHeight = metricsA.height();
    // The left margin grows with the font and leaves room for the turned caption and the tick
    // labels.
    const int L = Px(3 * textHeight * sx);

    const QString intensity = Translated(u"Intensity");
    const int intensityWidth = metricsA.horizontalAdvance(intensity);
    // Starting one and a half text widths from the right edge leaves half a width free behind the
    // caption.
    painter.drawText(QRect(static_cast<int>(cx - 1.5 * intensityWidth), Px(245 * sy), intensityWidth + 1,
                           metricsA.height()),
                     Qt::AlignLeft | Qt::AlignTop, intensity);

    // The axes and the box of the colour bar.
    const int y20 = Px(20 * sy), y221 = Px(221 * sy), y240 = Px(240 * sy), Xr = L + Px(513 * sx);
    painter.setPen(Pen(Qt::black, 2));
    painter.drawLine(L, y221, Xr, y221);
    painter.drawLine(L, y240, Xr, y240);
    painter.drawLine(L, y20, L, y221);
    painter.drawLine(L, y221, L, y240);
    painter.drawLine(Xr, y221, Xr, y240);

    // Opacity tick labels and marks.
    const QFont fontC = GraphFont(10 * sx);
    const QFontMetrics metricsC(fontC);
    painter.setFont(fontC);
    painter.setPen(Pen(Qt::black, 1));
    static const char* const kLabels[] = {"1.0", ".75", ".50", ".25", "0.0"};
    // Room for the widest usual label is reserved once, so that the labels share one left edge.
    const int labelLeft = L - Px(7 * sx) - metricsC.horizontalAdvance(QStringLiteral(".00"));
    for (int k = 0; k < 5; ++k)
    {
        // The ticks use the plot's own span from 20 to 220: ".75" sits at 70 at scale 1, where
        // PointPosition puts an opacity of 0.75.
        const int y = Px((20 + 50 * k) * sy);
        const QString label = QString::fromLatin1(kLabels[k]);
        painter.drawText(QRect(labelLeft, y - metricsC.height() / 2, metricsC.horizontalAdvance(label) + 1,
                               metricsC.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.drawLine(L - Px(5 * sx), y, L, y);
    }

    // Has to be set before the calls below, which take their coordinates from it. At scale 1 the
    // plot is 512 pixels wide, one for each table entry, and 200 high.
    m_rcPlot = CRect(L, Px(20 * sy), Px((3 * textHeight + 512) * sx), Px(220 * sy));
    DrawHistogram(painter);
    DrawGrid(painter);

    const int T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    const int W = R - L, H = B - T;
    if (W > 0)
    {
        // The opacity curve, one column at a time.
        const auto alphaAt = [&](int i)
        {
            // Maps a column to its table entry: with W 256, column 100 reads entry 200. The limit
            // matters on wide plots: with W 1024, column 1023 rounds to 512, one past the last
            // entry.
            const int v = std::min(511, static_cast<int>(512.0f / W * i + 0.5f));
            return B - static_cast<int>(H * m_tf.m_table[v][3] + 0.5f);
        };
        painter.setPen(Pen(QColor(64, 0, 255), 2));
        QPoint previous(L, B - static_cast<int>(H * m_tf.m_table[0][3] + 0.5f));
        for (int i = 1; i < W; ++i)
        {
            const QPoint next(L + i, alphaAt(i));
            painter.drawLine(previous, next);
            previous = next;
        }

        // The colour bar of the table.
        const int barTop = Px(222 * sy), barBottom = Px(239 * sy);
        for (int i = 1; i < W; ++i)
        {
            const int v = std::min(511, static_cast<int>(i * 512.0f / W + 0.5f));
            const auto& e = m_tf.m_table[v];
            painter.setPen(
                Pen(QColor(static_cast<int>(e[0] * 255 + 0.5f), static_cast<int>(e[1] * 255 + 0.5f),
                           static_cast<int>(e[2] * 255 + 0.5f)),
                    1));
            painter.drawLine(L + i, barTop, L + i, barBottom);
        }

        // A short dotted line on the curve under the mouse.
        CPoint cursor;
        // The cursor comes in screen coordinates. Its x chooses the table entry, while the line is
        // centred on the curve's height there and not on the mouse.
        if (GetCursorPos(&cursor))
        {
            ScreenToClient(&cursor);
            if (cursor.x >= L && cursor.x <= R && cursor.y >= T && cursor.y <= B)
            {
                const int v = std::min(511, static_cast<int>((cursor.x - L) * 512.0f / W + 0.5f));
                const int c = B - static_cast<int>(H * m_tf.m_table[v][3] + 0.5f);
                painter.setPen(Pen(QColor(64, 128, 0), 1, Qt::DotLine));
                painter.drawLine(cursor.x, c - 20, cursor.x, c + 20);
            }
        }
    }
    // Points come last so that the curve and the grid do not cover them.
    DrawPoints(painter);
}

void CWndTransferFunction::DrawHistogram(QPainter& painter)
{
    ITransferFunctionView* pView = Get3DView();
    const MCVolume* pVolume = pView ? pView->GetVolume() : nullptr;
    if (!pVolume) return;
    const auto& bins = pVolume->m_histogram;
    const int L = m_rcPlot.left, T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    if (R <= L) return;
    // Empty bins at the upper end are cut off, so the values in use fill the plot's width.
    int n = static_cast<int>(MCVolume::kHistogramBins);
    while (n > 0 && bins[n - 1] == 0)
        --n;
    // An empty histogram has no scale: nothing is drawn, not even the isovalue.
    if (n == 0) return;
    // At least 1, because bin n - 1 is not zero; the division by M below depends on it.
    const uint32_t M = *std::max_element(bins.begin(), bins.begin() + n);
    // Bins per pixel. If n is twice the width, m is 2 and column 10 covers bins 20 and 21.
    const double m = static_cast<double>(n) / (R - L);
    painter.setPen(Pen(QColor(164, 164, 164), 1));
    for (int k = 0; k < 512; ++k)
    {
        const int a = static_cast<int>(0.5 + m * k);
        if (a >= static_cast<int>(MCVolume::kHistogramBins)) continue;
        const int b =
            std::min(static_cast<int>(m * (k + 1) + 0.5), static_cast<int>(MCVolume::kHistogramBins));
        // The largest bin of a column counts, so a narrow peak survives the shrinking. When bins
        // are wider than pixels the range can be empty: with m 0.5, column 11 has a and b both 6,
        // and bin 6 is read directly.
        const uint32_t v = a < b ? *std::max_element(bins.begin() + a, bins.begin() + b) : bins[a];
        painter.drawLine(L + k, B, L + k, B - static_cast<int>(0.5 + static_cast<double>(v) / M * (B - T)));
    }

    // The isosurface model's isovalue.
    const int x = L + static_cast<int>(pView->GetIsovaluePosition() / 100.0 * (R - L));
    painter.setPen(Pen(kBrown, 2));
    painter.drawLine(x, T, x, B);
    const QFont font = GraphFont(10);
    const QFontMetrics metrics(font);
    const QString text = Translated(u"Isovalue");
    const int width = metrics.horizontalAdvance(text);
    painter.setFont(font);
    painter.setPen(kBrown);
    painter.drawText(QRect(x - width / 2, T - 2 - metrics.height(), width + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignBottom, text);
}

void CWndTransferFunction::DrawGrid(QPainter& painter)
{
    const int L = m_rcPlot.left, T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    const int w = R - L, h = B - T;
    painter.setPen(Pen(kBrown, 1, Qt::DotLine));
    // Quarter lines meet the opacity ticks; the bottom one is left out because the axis runs
    // there.
    for (const int y : {T, T + h / 4, T + h / 2, T + 3 * h / 4})
        painter.drawLine(L, y, R, y);
    for (int k = 0; k < 8; ++k)
    {
        // Counts from the right edge and stops one step short of the left, where the axis stands.
        // Multiplying before dividing keeps rounding errors from adding up over the columns.
        const int x = R - k * w / 8;
        painter.drawLine(x, T, x, B);
    }
}

void CWndTransferFunction::DrawPoints(QPainter& painter)
{
    const int r = Px(5 * m_dScaleX);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const CTFPoint& p : m_tf.m_vPoints)
    {
        // Uses the same conversion as HitTest, so a point is grabbed where it is drawn.
        const CPoint at = PointPosition(p);
        // The outline takes the inverted colour: a white point gets a black ring and stays visible
        // on a light background.
        painter.setPen(Pen(QColor(255 - p.R, 255 - p.G, 255 - p.B), 1));
        painter.setBrush(QColor(p.R, p.G, p.B));
        painter.drawEllipse(QPoint(at.x, at.y), r, r);
    }
    painter.setBrush(Qt::NoBrush);
}

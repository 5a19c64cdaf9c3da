/*
 * Shows a volume in a child OpenGL window, by sampling it inside a cube (modes 0 and 1) or by
 * drawing an extracted surface (mode 2). Create attaches the widget and its callbacks;
 * CreateResources then fills the context, and only its full success sets m_bReady, without which
 * no frame is drawn. Setters and mouse drags change effect values or the matrices, and the picture
 * follows at the next paint, which Render or the timer asks for. For modes 0 and 1 the volume is
 * also summed up in bricks, whose value ranges are shared between windows. ReleaseDirect3D, run
 * from OnDestroy, takes everything down again.
 */
#include "MCWnd3D.h"

#include "CGLVolumeTexture.h"
#include "CGLWidget.h"
#include "WinServices.h"

#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <thread>

namespace
{
// The window's one timer, used as a redraw clock: 200 ms at rest, 40 ms during a drag. Setting it
// again under the same id changes the interval.
constexpr UINT_PTR kTimer = 1;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Set-up steps return 0 for success and this for failure; m_initResult starts with it, so a set-up
// that never ran counts as failed.
constexpr long kFailed = -1;

// Unit cube: position (a volume texture coordinate) and an unused texture coordinate.
constexpr float kCubeVertices[8][5] = {{0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 0, 1},
                                       {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 1, 1, 0}, {0, 0, 1, 0, 0}};
// Twelve triangles, two for each face; DrawFrame draws all 36 indices in every pass of modes 0 and
// 1.
constexpr unsigned int kCubeIndices[36] = {3, 1, 0, 2, 1, 3, 0, 5, 4, 1, 5, 0, 3, 4, 7, 0, 4, 3,
                                           1, 6, 5, 2, 6, 1, 2, 7, 6, 3, 7, 2, 6, 4, 5, 7, 4, 6};

// Makes the window's context current for work outside its frames, unless it already is.
class ContextScope
{
  public:
    explicit ContextScope(CGLWidget* widget) : m_widget(widget)
    {
        // Nothing is taken over when this context is already current, as it is while painting.
        // Otherwise the destructor's doneCurrent would pull the context away from the caller's
        // remaining GL calls.
        m_made = widget && widget->context() && QOpenGLContext::currentContext() != widget->context();
        if (m_made) widget->makeCurrent();
    }
    ~ContextScope()
    {
        if (m_made) m_widget->doneCurrent();
    }

  private:
    CGLWidget* m_widget;
    bool m_made = false;
};
} // namespace

MCWnd3D::MCWnd3D() = default;

// The window goes first, while the members that OnDestroy and the widget's callbacks use are still
// alive.
MCWnd3D::~MCWnd3D()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Samples for one ray: the volume's diagonal in voxels, but no more than a volume of the same
// depth with 512 by 512 slices would get, since 524288 is 2 * 512 * 512. A 256 x 256 x 100 volume
// gives 375; 1024 x 1024 x 100 would give 1451 and is held to 730.
int MCWnd3D::BaseIterations(size_t width, size_t height, size_t depth)
{
    const double w = double(width), h = double(height), d = double(depth);
    const double diagonal = std::floor(std::sqrt(w * w + h * h + d * d));
    const double capped = std::floor(std::sqrt(d * d + 524288.0));
    return int(std::min(diagonal, capped));
}

// The volume is kept by pointer, not copied, so it must outlive the window. The call succeeds only
// when CreateResources has run to its end with result 0; the redraw timer starts only then. With a
// window already there it returns TRUE and ignores the new arguments.
BOOL MCWnd3D::Create(CWnd* parent, UINT id, const RECT& rect, int mode, float* volume, size_t width,
                     size_t height, size_t depth, float scaleX, float scaleY, float scaleZ)
{
    if (GetSafeHwnd()) return TRUE;
    auto* widget = new CGLWidget(parent ? parent->GetWidget() : nullptr);
    widget->setProperty("qm_id", int(id));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    // Until Attach succeeds the widget belongs to this function, which therefore deletes it on
    // failure.
    if (!Attach(widget))
    {
        delete widget;
        return FALSE;
    }
    m_pWidget = widget;
    MoveWindow(CRect(rect.left, rect.top, rect.right, rect.bottom), TRUE);
    m_pVolume = volume;
    m_nWidth = width;
    m_nHeight = height;
    m_nDepth = depth;
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_fScaleZ = scaleZ;
    // Any mode but 0 and 1 becomes 2, so later tests against 0, 1 and 2 cover every case.
    m_nMode = mode == 0 || mode == 1 ? mode : 2;
    CRect client;
    GetClientRect(&client);
    // The size is read once, before the widget is shown, because CreateResources builds the
    // projection and the off-screen targets from it and DrawFrame uses it for every viewport.
    m_nTargetWidth = client.Width();
    m_nTargetHeight = client.Height();
    m_initResult = kFailed;
    // Showing the widget in a shown window may create its context at once: the set-up is in place first.
    widget->onInitialize = [this] { CreateResources(); };
    widget->onPaint = [this] { DrawFrame(); };
    widget->show();
    if (InitDirect3D(m_nMode) != 0) return FALSE;
    SetTimer(kTimer, 200);
    return TRUE;
}

long MCWnd3D::InitDirect3D(int)
{
    // An empty client area fails here, before Initialize is called: the projection divides by the
    // height, and the targets need a real size.
    if (m_nTargetWidth <= 0 || m_nTargetHeight <= 0) return kFailed;
    // The context and everything in it are made now (unless showing made them), so that a failure
    // is known to the caller.
    m_pWidget->Initialize();
    return m_initResult;
}

// Runs from the widget's onInitialize. The order matters: the effect comes first because the later
// steps store values in it, and the bricks come before the default table because in mode 1 setting
// a table turns the brick ranges into flags, which needs the ranges. An early return leaves
// m_bReady false.
void MCWnd3D::CreateResources()
{
    QOpenGLFunctions_3_3_Core* gl = m_pWidget->Functions();
    if (!gl) return;
    long result = LoadEffect(m_nMode);
    if (result != 0)
    {
        m_initResult = result;
        return;
    }
    result = CreateGeometry();
    InitMatrices(m_nTargetWidth, m_nTargetHeight);
    if (m_nMode != 2) BuildBricks();
    SetDefaultTransferFunction();
    // A missing position target leaves its rays empty, as a missing texture leaves black.
    if (m_front.Create(gl, m_nTargetWidth, m_nTargetHeight))
        m_effect->SetResource("txFront", m_front.Texture());
    if (m_back.Create(gl, m_nTargetWidth, m_nTargetHeight)) m_effect->SetResource("txBack", m_back.Texture());
    // Without a volume the set-up can still succeed; the effect then simply gets no volume
    // texture.
    if (m_pVolume)
    {
        m_volumeTexture = CGLVolumeTexture::Acquire(gl, m_pVolume, int(std::min<size_t>(m_nWidth, INT32_MAX)),
                                                    int(std::min<size_t>(m_nHeight, INT32_MAX)),
                                                    int(std::min<size_t>(m_nDepth, INT32_MAX)));
        // A volume the driver cannot hold (past its size limit or its memory) fails the window
        // rather than showing an empty picture without a word.
        if (!m_volumeTexture) result = kFailed;
        m_effect->SetResource("txVolume", m_volumeTexture);
    }
    m_initResult = result;
    m_bReady = result == 0;
}

// Compiles the effect from the embedded resource, picks the technique for the mode and sets the
// values that stay fixed for this volume. Compiler messages are shown to the user; a missing
// resource or technique fails without a message.
long MCWnd3D::LoadEffect(int mode)
{
    QFile resource(QStringLiteral(":/rcdata/379"));
    if (!resource.open(QIODevice::ReadOnly)) return kFailed;
    m_effect = std::make_unique<CGLEffect>();
    QString log;
    if (!m_effect->Create(m_pWidget->Functions(), resource.readAll(), log))
    {
        if (!log.isEmpty())
            CWinServices::MessageBoxes().Show(nullptr, CString(log.toStdU16String()),
                                              CString(u"Compilation error"), MB_OK);
        m_effect.reset();
        return kFailed;
    }
    const char* names[] = {"RenderMIP", "RenderTFunction", "RenderISO"};
    m_nTechnique = m_effect->FindTechnique(names[mode == 0 || mode == 1 ? mode : 2]);
    if (m_nTechnique < 0) return kFailed;
    m_nBaseIterations = BaseIterations(m_nWidth, m_nHeight, m_nDepth);
    // The last index of the 512-entry transfer table; UpdateBrickTexture reads it back to map
    // values to entries.
    m_effect->SetInt("MaxPalette", 511);
    m_effect->SetInt("Iterations", m_nBaseIterations);
    m_effect->SetInt("MaxX", MCIsosurface::kCellsX);
    m_effect->SetInt("MaxY", MCIsosurface::kCellsY);
    m_effect->SetInt("MaxZ", MCIsosurface::kCellsZ);
    m_effect->SetInt("TFMaxX", int(m_nWidth));
    m_effect->SetInt("TFMaxY", int(m_nHeight));
    m_effect->SetInt("TFMaxZ", int(m_nDepth));
    m_effect->SetBool("UseShades", true);
    m_effect->SetBool("UseFrontToBack", true);
    return 0;
}

// Each vertex array remembers its attribute layout and buffers, so DrawFrame only has to bind the
// array. The cube's stride of 20 bytes is five floats, and the second attribute starts after the
// three position floats, at byte 12.
long MCWnd3D::CreateGeometry()
{
    QOpenGLFunctions_3_3_Core* gl = m_pWidget->Functions();
    gl->glGenVertexArrays(1, &m_cubeArray);
    gl->glBindVertexArray(m_cubeArray);
    gl->glGenBuffers(1, &m_cubeVertices);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_cubeVertices);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof kCubeVertices, kCubeVertices, GL_STATIC_DRAW);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    gl->glEnableVertexAttribArray(1);
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    gl->glGenBuffers(1, &m_cubeIndices);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_cubeIndices);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kCubeIndices, kCubeIndices, GL_STATIC_DRAW);
    // The index buffer's binding is part of the vertex array, so the array is unbound while that
    // buffer is still bound; unbinding the buffer first would leave the cube without indices.
    gl->glBindVertexArray(0);

    gl->glGenVertexArrays(1, &m_isoArray);
    gl->glBindVertexArray(m_isoArray);
    gl->glGenBuffers(1, &m_isoVertices);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_isoVertices);
    gl->glEnableVertexAttribArray(0);
    // A vertex is read as three packed floats. The array keeps the buffer's name, not its
    // contents, so BuildIsosurface can refill the buffer later without touching the array.
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_nMode == 2) BuildIsosurface();
    return 0;
}

// Extracts the surface at m_fIsovalue and replaces the whole vertex buffer with it. It runs during
// set-up and again from SetIsovalue, which may come outside a frame, hence the ContextScope. A
// surface without vertices leaves an empty buffer, and DrawFrame skips it.
void MCWnd3D::BuildIsosurface()
{
    m_bIsoBuilt = m_isosurface.Build(m_pVolume, m_nWidth, m_nHeight, m_nDepth, m_fIsovalue);
    QOpenGLFunctions_3_3_Core* gl = m_pWidget ? m_pWidget->Functions() : nullptr;
    if (!gl || !m_isoVertices) return;
    ContextScope scope(m_pWidget);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_isoVertices);
    gl->glBufferData(GL_ARRAY_BUFFER,
                     GLsizeiptr(m_isosurface.GetVertexCount() * sizeof(MCIsosurface::Vertex)),
                     m_isosurface.GetVertexCount() ? m_isosurface.GetVertices() : nullptr, GL_STATIC_DRAW);
    // A surface the driver cannot hold is not drawn.
    if (gl->glGetError() != GL_NO_ERROR) m_bIsoBuilt = false;
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

namespace
{
// Least and largest of the values every sample of a brick can read along one axis: the brick's own
// voxels, one more on each side (a linear sample's reach), and the black border past the ends.
// `in` holds lines of `n` values `inStride` apart, `lines` lines `lineStride` apart, each value a
// (min, max) pair when `pairs`; the result holds (min, max) pairs of `bricks` per line in the same order.
void BrickRangesAlong(const float* in, size_t n, size_t inStride, size_t lines, size_t lineStride, bool pairs,
                      int brickSize, size_t bricks, float* out, size_t outStride, size_t outLineStride)
{
    // For n = 20 and brickSize 8, brick 0 reads values 0 to 8, brick 1 reads 7 to 16 and brick 2
    // reads 15 to 19. Bricks 0 and 2 reach past an end, so their range also takes in 0, the
    // border's value.
    for (size_t line = 0; line < lines; ++line)
    {
        const float* values = in + line * lineStride;
        float* ranges = out + line * outLineStride;
        for (size_t b = 0; b < bricks; ++b)
        {
            const long first = long(b) * brickSize - 1, last = long(b + 1) * brickSize;
            float lo = HUGE_VALF, hi = -HUGE_VALF;
            if (first < 0 || last > long(n) - 1) lo = hi = 0.0f;
            for (long i = std::max(first, 0L); i <= std::min(last, long(n) - 1); ++i)
            {
                const float* v = values + size_t(i) * inStride;
                lo = std::min(lo, v[0]);
                hi = std::max(hi, pairs ? v[1] : v[0]);
            }
            ranges[b * outStride] = lo;
            ranges[b * outStride + 1] = hi;
        }
    }
}
} // namespace

// Finds or computes the least and largest value of each brick, stored as pairs with x running
// fastest, then y, then z, the order glTexImage3D expects. A missing or empty volume leaves no
// ranges, and UpdateBrickTexture then does nothing.
void MCWnd3D::BuildBricks()
{
    m_brickRanges.reset();
    m_bricks[0] = m_bricks[1] = m_bricks[2] = 0;
    const size_t w = m_nWidth, h = m_nHeight, d = m_nDepth;
    if (!m_pVolume || !w || !h || !d) return;
    // Rounded up, so a last, partly filled brick still covers the remaining voxels.
    const size_t bx = (w + kBrickSize - 1) / kBrickSize, by = (h + kBrickSize - 1) / kBrickSize,
                 bz = (d + kBrickSize - 1) / kBrickSize;
    // The windows of one volume (the 3D view shows it in two) share its ranges while any of them lives.
    using Key = std::tuple<const float*, size_t, size_t, size_t>;
    // The map holds weak pointers, so the ranges die with the last window using them, and dead
    // entries are swept at each call. The key is the volume's address and size, not its contents,
    // so the voxels must stay unchanged while ranges are held. The map has no lock: calls must
    // stay on one thread.
    static std::map<Key, std::weak_ptr<const std::vector<float>>> shared;
    std::erase_if(shared, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = shared[Key(m_pVolume, w, h, d)];
    m_brickRanges = slot.lock();
    if (!m_brickRanges)
    {
        // Min and max over a box are taken one axis at a time: x over the voxels, then y, slice by slice
        // on a few threads, then z.
        std::vector<float> alongY(2 * bx * by * d);
        std::vector<std::thread> workers;
        // hardware_concurrency may answer 0, so at least one worker is forced.
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back(
                [&, t]
                {
                    std::vector<float> alongX(2 * bx * h);
                    // The slices are split without gaps or overlap: 10 slices on 4 threads give
                    // 0-1, 2-4, 5-6 and 7-9. Each worker writes only its own slices of alongY, so
                    // no lock is needed.
                    for (size_t k = d * t / threads; k < d * (t + 1) / threads; ++k)
                    {
                        BrickRangesAlong(m_pVolume + k * w * h, w, 1, h, w, false, kBrickSize, bx,
                                         alongX.data(), 2, 2 * bx);
                        // Reads alongX column by column: neighbours in y lie one row of bx pairs
                        // apart, and the next column is one pair further on.
                        BrickRangesAlong(alongX.data(), h, 2 * bx, bx, 2, true, kBrickSize, by,
                                         alongY.data() + 2 * bx * by * k, 2 * bx, 2);
                    }
                });
        for (auto& worker : workers)
            worker.join();
        auto ranges = std::make_shared<std::vector<float>>(2 * bx * by * bz);
        // The same step along z, possible only after the join because a brick's range draws on
        // slices of several workers.
        BrickRangesAlong(alongY.data(), d, 2 * bx * by, bx * by, 2, true, kBrickSize, bz, ranges->data(),
                         2 * bx * by, 2);
        m_brickRanges = std::move(ranges);
        slot = m_brickRanges;
    }
    m_bricks[0] = int(bx);
    m_bricks[1] = int(by);
    m_bricks[2] = int(bz);
    // Mode 0 uses the ranges themselves, which no table changes, so they are uploaded once here.
    // Mode 1 needs flags that depend on the table and gets them from SetTransferFunction.
    if (m_nMode == 0) UpdateBrickTexture(nullptr);
}

// Uploads one texel per brick: with a table, a single flag telling whether the brick can show
// anything; with null, its (min, max) pair. The flags follow the MaxPalette in force at the time
// of the call.
void MCWnd3D::UpdateBrickTexture(const float table[512][4])
{
    QOpenGLFunctions_3_3_Core* gl = m_pWidget ? m_pWidget->Functions() : nullptr;
    if (!gl || !m_effect || !m_brickRanges || m_brickRanges->empty()) return;
    const std::vector<float>& ranges = *m_brickRanges;
    ContextScope scope(m_pWidget);
    const size_t count = ranges.size() / 2;
    std::vector<float> flags;
    if (table)
    {
        // Whether any entry a sample of the brick may take shows: both the shaded lookup (floor) and
        // the flat one (rounded), with a little room for the sampler's rounding.
        int palette = 511;
        m_effect->GetInt("MaxPalette", palette);
        palette = std::clamp(palette, 0, 511);
        // Running count: shown[i + 1] is how many of the entries 0 to i have an opacity other than
        // 0. Any span of entries is then tested with one subtraction instead of a scan per brick;
        // the extra element keeps last + 1 valid when last is 511.
        int shown[513] = {0};
        for (int i = 0; i <= palette; ++i)
            shown[i + 1] = shown[i] + (table[i][3] != 0.0f);
        flags.resize(count);
        for (size_t b = 0; b < count; ++b)
        {
            // With palette 511, a brick from 0.2 to 0.5 gives 102.2 to 255.5, so first is 102 and
            // last is 256; entry 256 is the one a rounded lookup of 255.5 may take. The brick is
            // flagged when shown[257] - shown[102] is above 0. Values outside 0 to 1 are clamped
            // to the end entries.
            const float lo = ranges[2 * b] * float(palette), hi = ranges[2 * b + 1] * float(palette);
            const int first = int(std::clamp(std::floor(lo - 1e-3f), 0.0f, float(palette)));
            const int last = int(std::clamp(std::floor(hi + 0.5f + 1e-3f), 0.0f, float(palette)));
            flags[b] = shown[last + 1] - shown[first] > 0 ? 1.0f : 0.0f;
        }
    }
    if (!m_brickTexture) gl->glGenTextures(1, &m_brickTexture);
    gl->glBindTexture(GL_TEXTURE_3D, m_brickTexture);
    // Nearest filtering keeps a brick's value from blending with its neighbours', which would make
    // both flags and ranges wrong.
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage3D(GL_TEXTURE_3D, 0, table ? GL_R32F : GL_RG32F, m_bricks[0], m_bricks[1], m_bricks[2], 0,
                     table ? GL_RED : GL_RG, GL_FLOAT, table ? flags.data() : ranges.data());
    const bool failed = gl->glGetError() != GL_NO_ERROR;
    gl->glBindTexture(GL_TEXTURE_3D, 0);
    // Without the bricks every sample is taken, as before they existed.
    const int* bricks = failed ? nullptr : m_bricks;
    m_effect->SetResource("txBricks", failed ? 0 : m_brickTexture);
    m_effect->SetInt("BrickSize", kBrickSize);
    m_effect->SetInt("BricksX", bricks ? bricks[0] : 0);
    m_effect->SetInt("BricksY", bricks ? bricks[1] : 0);
    m_effect->SetInt("BricksZ", bricks ? bricks[2] : 0);
}

void MCWnd3D::InitMatrices(int width, int height)
{
    // Moves the unit cube's middle to the origin, so that scaling and rotation act about the
    // centre of the volume.
    m_centre = GLMatrix::Translation(-0.5f, -0.5f, -0.5f);
    m_scale = GLMatrix::Scaling(m_fScaleX, m_fScaleY, m_fScaleZ);
    m_projection =
        GLMatrix::PerspectiveFovLH(std::numbers::pi_v<float> / 4, float(width) / float(height), 0.1f, 100.0f);
    UpdateCamera();
}

void MCWnd3D::UpdateCamera()
{
    // The factors apply from left to right: centre, scale, then the rotations. Scaling after a
    // rotation would skew the volume.
    m_world = m_centre * m_scale * GLMatrix::RotationX(m_fRotationX) * GLMatrix::RotationY(m_fRotationY) *
              GLMatrix::RotationZ(m_fRotationZ);
    // m_fDistance is negative: the eye stands on the negative z axis, and the opposite vector
    // points from it to the origin. A distance of 0 would leave no viewing direction.
    m_view = GLMatrix::LookToLH({0, 0, m_fDistance}, {0, 0, -m_fDistance}, {0, 1, 0});
}

// A ramp whose first component and opacity rise from 0 to 1 while the middle two reach 0.5. Entry
// 0 is fully transparent. Going through SetTransferFunction also builds the first brick flags in
// mode 1.
void MCWnd3D::SetDefaultTransferFunction()
{
    float table[512][4];
    for (int i = 0; i < 512; ++i)
    {
        const float t = float(i) / 511.0f;
        table[i][0] = t;
        table[i][1] = 0.5f * t;
        table[i][2] = 0.5f * t;
        table[i][3] = t;
    }
    SetTransferFunction(table);
}

// Takes the values as given; only mouse drags clamp them. It asks for no repaint, so the new view
// appears at the next Render or timer tick.
void MCWnd3D::SetCamera(float rotationX, float rotationY, float rotationZ, float distance)
{
    m_fRotationX = rotationX;
    m_fRotationY = rotationY;
    m_fRotationZ = rotationZ;
    m_fDistance = distance;
    UpdateCamera();
}

void MCWnd3D::EnableMoireReduction(bool on)
{
    m_bMoireReduction = on;
    // Computed from the stored base, not from the current value, so repeated calls do not add up:
    // 730 becomes 1460 however often it is switched on.
    if (m_effect) m_effect->SetInt("Iterations", on ? 2 * m_nBaseIterations : m_nBaseIterations);
}

void MCWnd3D::SetTransferFunction(const float table[512][4])
{
    if (!m_effect || !table) return;
    ContextScope scope(m_pWidget);
    m_effect->SetTable("vTFunction", &table[0][0], 512);
    // Only mode 1 skips bricks by opacity, so its flags must be rebuilt with every table.
    if (m_nMode == 1) UpdateBrickTexture(table);
}

void MCWnd3D::SetEffectFloat(const char* name, float v)
{
    // Before the effect exists, or after its release, the value is dropped, not kept for later;
    // the matching getters then answer 0 or false.
    if (m_effect && name) m_effect->SetFloat(name, v);
}

void MCWnd3D::SetEffectInt(const char* name, int v)
{
    if (m_effect && name) m_effect->SetInt(name, v);
}

void MCWnd3D::SetEffectBool(const char* name, bool v)
{
    if (m_effect && name) m_effect->SetBool(name, v);
}

int MCWnd3D::GetEffectInt(const char* name) const
{
    int v = 0;
    if (m_effect && name) m_effect->GetInt(name, v);
    return v;
}

float MCWnd3D::GetEffectFloat(const char* name) const
{
    float v = 0;
    if (m_effect && name) m_effect->GetFloat(name, v);
    return v;
}

bool MCWnd3D::GetEffectBool(const char* name) const
{
    bool v = false;
    if (m_effect && name) m_effect->GetBool(name, v);
    return v;
}

void MCWnd3D::SetMipThreshold(float t)
{
    m_fThreshold = t;
    const float v[3] = {t, t, t};
    if (m_effect) m_effect->SetVector("limit", v, 3);
}

// Before set-up has finished the value is only stored, and CreateGeometry extracts its first
// surface with it. Afterwards each call in mode 2 extracts the whole surface again.
void MCWnd3D::SetIsovalue(float v)
{
    m_fIsovalue = v;
    // Only the isosurface window draws the surface; the others never extract one.
    if (m_bReady && m_nMode == 2) BuildIsosurface();
}

QImage MCWnd3D::Grab()
{
    if (!m_bReady || !m_pWidget) return QImage();
    return m_pWidget->grabFramebuffer();
}

bool MCWnd3D::SaveSnapshot(const std::string& path)
{
    const QImage picture = Grab();
    if (picture.isNull()) return false;
    // 24 bits a pixel: the alpha channel carries nothing.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed save
    // leaves an existing picture at the path as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!rgb.save(&file, "BMP"))
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void MCWnd3D::Render()
{
    // The frame is drawn at the widget's next paint; requests in between collapse into one.
    if (m_bReady && m_pWidget) m_pWidget->update();
}

void MCWnd3D::DrawFrame()
{
    QOpenGLFunctions_3_3_Core* gl = m_pWidget ? m_pWidget->Functions() : nullptr;
    if (!m_bReady || !gl || !m_effect) return;
    // The widget draws into a framebuffer of its own, so the screen target has to be asked for and
    // cannot be taken as 0.
    const GLuint screen = m_pWidget->defaultFramebufferObject();
    const int w = m_nTargetWidth, h = m_nTargetHeight;
    // A depth clear obeys the depth mask, so writing is switched on before anything is cleared.
    gl->glDepthMask(GL_TRUE);
    gl->glClearColor(0, 0, 0, 1);
    gl->glClearDepth(1.0);
    // A target that could not be created has framebuffer 0 and is passed over, since binding 0
    // would clear the default framebuffer instead.
    for (GLuint target : {m_front.Framebuffer(), m_back.Framebuffer()})
        if (target)
        {
            gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
            gl->glViewport(0, 0, w, h);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, screen);
    gl->glViewport(0, 0, w, h);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m_effect->SetMatrix("World", m_world.Data());
    m_effect->SetMatrix("View", m_view.Data());
    m_effect->SetMatrix("Projection", m_projection.Data());
    // The view-fixed direction (1, 1, 1) carried back into the model's frame.
    const GLMatrix m = GLMatrix::RotationX(m_fRotationX) * GLMatrix::RotationY(m_fRotationY) *
                       GLMatrix::RotationZ(m_fRotationZ);
    // Each sum is one row of the rotation times (1, 1, 1). Using rows instead of columns applies
    // the transpose, which for a rotation is its inverse. Without rotation the result is (1, 1,
    // 1); its length is not normalised here.
    const float light[4] = {m(0, 0) + m(0, 1) + m(0, 2), m(1, 0) + m(1, 1) + m(1, 2),
                            m(2, 0) + m(2, 1) + m(2, 2), 1};
    m_effect->SetVector("vLightDir", light, 4);

    const CGLEffect::Technique* technique = m_effect->GetTechnique(m_nTechnique);
    if (m_nMode != 2)
    {
        gl->glBindVertexArray(m_cubeArray);
        for (size_t p = 0; p < technique->passes.size(); ++p)
        {
            const std::string& target = technique->passes[p].target;
            const GLuint fbo = target == "front"  ? m_front.Framebuffer()
                               : target == "back" ? m_back.Framebuffer()
                                                  : screen;
            // A pass whose off-screen target is missing is left out. The name is tested as well,
            // because the screen's own framebuffer may be 0.
            if (!fbo && target != "screen") continue;
            gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            gl->glViewport(0, 0, w, h);
            m_effect->ApplyPass(m_nTechnique, int(p));
            gl->glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
        }
    }
    else if (m_bIsoBuilt && m_isosurface.GetVertexCount() > 0)
    {
        gl->glBindVertexArray(m_isoArray);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, screen);
        m_effect->ApplyPass(m_nTechnique, 0);
        // The count is held to what the GLsizei parameter can carry.
        gl->glDrawArrays(GL_TRIANGLES, 0,
                         GLsizei(std::min<uint64_t>(m_isosurface.GetVertexCount(), INT32_MAX)));
    }
    // Leave the context as the widget's composition expects it.
    gl->glBindVertexArray(0);
    gl->glUseProgram(0);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glDepthMask(GL_TRUE);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, screen);
}

void MCWnd3D::OnTimer(UINT_PTR id)
{
    // A hidden window costs no drawing, though the timer keeps running.
    if (IsWindowVisible()) Render();
    Default();
}

void MCWnd3D::OnLButtonDown(UINT, CPoint point)
{
    // Qt keeps the mouse with the pressed widget until release, as a capture would.
    m_lastPoint = point;
    // Pressing one button ends the other's drag, so at most one of the two flags is set and
    // OnMouseMove can treat them as alternatives.
    m_bLeftDrag = true;
    m_bRightDrag = false;
    SetTimer(kTimer, 40);
    Default();
}

void MCWnd3D::OnLButtonUp(UINT, CPoint)
{
    m_bLeftDrag = false;
    SetTimer(kTimer, 200);
    Default();
}

void MCWnd3D::OnRButtonDown(UINT, CPoint point)
{
    m_lastPoint = point;
    m_bRightDrag = true;
    m_bLeftDrag = false;
    SetTimer(kTimer, 40);
}

void MCWnd3D::OnRButtonUp(UINT, CPoint)
{
    m_bRightDrag = false;
    SetTimer(kTimer, 200);
}

void MCWnd3D::OnMouseMove(UINT, CPoint point)
{
    if (!m_bLeftDrag && !m_bRightDrag)
    {
        Default();
        return;
    }
    const float dx = float(point.x - m_lastPoint.x), dy = float(point.y - m_lastPoint.y);
    if (m_bLeftDrag)
    {
        // One pixel turns the volume by 0.01 radian, so dragging 100 pixels down lowers the X
        // angle by 1. The angles stop at one full turn either way instead of wrapping round.
        m_fRotationX = std::clamp(m_fRotationX - 0.01f * dy, -kTwoPi, kTwoPi);
        m_fRotationY = std::clamp(m_fRotationY - 0.01f * dx, -kTwoPi, kTwoPi);
    }
    else
    {
        // Dragging down moves the eye away: 100 pixels take -2 to -3. The limits keep the distance
        // negative, as UpdateCamera needs it.
        m_fDistance = std::clamp(m_fDistance - 0.01f * dy, -5.0f, -1.0f);
        m_fRotationZ = std::clamp(m_fRotationZ + 0.01f * dx, -kTwoPi, kTwoPi);
    }
    UpdateCamera();
    m_lastPoint = point;
    // The handler sees the camera already updated. SetCamera does not call it, so a handler can
    // pass this camera on to another window without starting a loop.
    if (onCameraDragged) onCameraDragged(*this);
    Render();
    Default();
}

BOOL MCWnd3D::OnMouseWheel(UINT, short, CPoint)
{
    // The wheel leaves the camera alone; the message is reported as handled.
    Default();
    return TRUE;
}

void MCWnd3D::OnDestroy()
{
    // The timer stops first, so no tick asks for a frame while the resources are going.
    KillTimer(kTimer);
    ReleaseDirect3D();
}

// GL names can be deleted only with their context current; without a context only the members are
// cleared. All names and pointers end up zero or null, so a second call finds nothing to free.
void MCWnd3D::ReleaseDirect3D()
{
    QOpenGLFunctions_3_3_Core* gl = m_pWidget ? m_pWidget->Functions() : nullptr;
    if (gl && m_pWidget->context())
    {
        ContextScope scope(m_pWidget);
        if (m_effect)
        {
            // The effect lets go of its textures before they are deleted, so it keeps no name that
            // is no longer valid.
            for (const char* name : {"txTransfer", "txFront", "txBack", "txVolume", "txBricks"})
                m_effect->SetResource(name, 0);
            m_effect->Release();
        }
        m_front.Release();
        m_back.Release();
        for (GLuint* buffer : {&m_cubeVertices, &m_cubeIndices, &m_isoVertices})
            if (*buffer) gl->glDeleteBuffers(1, buffer);
        for (GLuint* array : {&m_cubeArray, &m_isoArray})
            if (*array) gl->glDeleteVertexArrays(1, array);
        // The volume texture came from Acquire and may be in use by another window, so it is
        // handed back by its volume pointer and not deleted here; m_pVolume must therefore still
        // be the pointer it was acquired with.
        if (m_volumeTexture) CGLVolumeTexture::Release(gl, m_pVolume);
        if (m_brickTexture) gl->glDeleteTextures(1, &m_brickTexture);
    }
    m_brickTexture = 0;
    m_brickRanges.reset();
    m_cubeVertices = m_cubeIndices = m_isoVertices = m_cubeArray = m_isoArray = 0;
    m_volumeTexture = 0;
    m_effect.reset();
    m_bReady = false;
    if (m_pWidget)
    {
        // Both callbacks capture this, so they are cleared in case the widget still paints after
        // the window object has let go of it.
        m_pWidget->onInitialize = nullptr;
        m_pWidget->onPaint = nullptr;
    }
    m_pWidget = nullptr;
}

// The volume render window on OpenGL: its pictures against the CPU oracle, the camera's limits,
// iterations, snapshots, the shared volume texture, and the effect's variables and messages.
#include "BuiltInTransferFunctions.h"
#include "CGLEffect.h"
#include "CGLVolumeTexture.h"
#include "CGLWidget.h"
#include "MCWnd3D.h"
#include "OracleAgreement.h"
#include "TestSupport.h"
#include "VolumeOracle.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr size_t kN = 32;

// A 32^3 phantom: a plateau of 0.8 in the middle cube (voxels 12 to 19), a soft ball off centre,
// a ramp along x; zero on the two outer layers so the border never shows.
const std::vector<float>& Phantom()
{
    // Static, so callers share one data pointer; the texture counts in the tests are looked up by
    // that pointer.
    static std::vector<float> v = []
    {
        std::vector<float> out(kN * kN * kN, 0.0f);
        for (size_t k = 2; k < kN - 2; ++k)
            for (size_t j = 2; j < kN - 2; ++j)
                for (size_t i = 2; i < kN - 2; ++i)
                {
                    // Subtracting a double keeps the unsigned indices from wrapping below the
                    // centre. The ball peaks at voxel (22, 9, 11) with 0.6 + 0.103 = 0.703, so the
                    // plateau stays the brightest part.
                    const double r2 = (i - 22.0) * (i - 22.0) + (j - 9.0) * (j - 9.0) + (k - 11.0) * (k - 11.0);
                    double value = 0.6 * std::exp(-r2 / 18.0) + 0.15 * double(i) / kN;
                    if (i >= 12 && i <= 19 && j >= 12 && j <= 19 && k >= 12 && k <= 19) value = 0.8;
                    out[(k * kN + j) * kN + i] = float(std::min(value, 1.0));
                }
        return out;
    }();
    return v;
}

// The parent for the render windows. Tests declare it before their windows, so that it is
// destroyed after them.
struct Host
{
    Host()
    {
        widget = new QWidget;
        widget->resize(600, 300);
        parent.Attach(widget);
        // A shown window composes its GL children through one context that theirs share with.
        widget->show();
        QApplication::processEvents();
    }
    ~Host()
    {
        // The CWnd lets go of the widget before the widget is deleted, so it is never left
        // attached to a dead one.
        parent.Detach();
        delete widget;
    }
    QWidget* widget;
    CWnd parent;
};

// Mode 0 is the maximum projection, 1 the transfer function picture, 2 the isosurface. The depth
// follows from the vector's length: 32768 / (32 * 32) = 32. A failed Create is reported but the
// window is still returned, so callers check HasRenderer before they use the picture.
std::unique_ptr<MCWnd3D> MakeWindow(Host& host, int mode, int w, int h, const std::vector<float>& v = Phantom(),
                                    size_t n = kN)
{
    auto wnd = std::make_unique<MCWnd3D>();
    const RECT rect{0, 0, w, h};
    EXPECT_TRUE(wnd->Create(&host.parent, UINT(1000 + mode), rect, mode, const_cast<float*>(v.data()), n, n,
                            v.size() / (n * n), 1, 1, 1));
    return wnd;
}

// The share of pixels that show something, so that agreement on black pictures proves nothing.
double Lit(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    int lit = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            lit += qGray(rgb.pixel(x, y)) > 8;
    return double(lit) / (rgb.width() * rgb.height());
}

TEST(MCWnd3D, MipAndTransferPicturesMatchTheOracle)
{
    Host host;
    auto mip = MakeWindow(host, 0, 128, 128);
    auto tf = MakeWindow(host, 1, 128, 128);
    ASSERT_TRUE(mip->HasRenderer());
    ASSERT_TRUE(tf->HasRenderer());
    // Both windows sample one texture of the shared context group.
    EXPECT_EQ(CGLVolumeTexture::Textures(Phantom().data()), 1);
    EXPECT_EQ(CGLVolumeTexture::Uses(Phantom().data()), 2);

    const OracleCamera camera{0.3f, 0.5f, 0.2f, -2.0f};
    VolumeOracle oracle(Phantom(), kN, kN, kN);
    OracleEffect effect;
    // The step length is 1 / iterations, so the oracle takes the window's own count; with another
    // one the two would sample different points.
    effect.iterations = mip->GetBaseIterations();
    effect.brightness = 1.2f;
    effect.threshold = 0.1f;
    mip->SetCamera(camera.rotationX, camera.rotationY, camera.rotationZ, camera.distance);
    mip->SetEffectFloat("Brightness", 1.2f);
    mip->SetMipThreshold(0.1f);
    int worst = 0;
    const QImage mipPicture = mip->Grab();
    ASSERT_EQ(mipPicture.size(), QSize(128, 128));
    // The message is only built after the comparison has run, so worst already holds this call's
    // result.
    EXPECT_GE(Agreement(mipPicture, oracle.RenderMip(camera, effect, 128, 128), worst), 0.99) << worst;
    EXPECT_GT(Lit(mipPicture), 0.2);

    std::vector<CTransferFunction> functions;
    AddBuiltInTransferFunctions(functions);
    // Functions are picked by position, so a change in the order of the built-in list changes what
    // is tested here.
    const CTransferFunction& bones = functions[1]; // "CT - Bones": opaque above 0.46
    const CTransferFunction& grey = functions[12];
    for (const CTransferFunction* function : {&grey, &bones})
        for (bool shades : {true, false})
        {
            SCOPED_TRACE(function->m_strName.ToUtf8() + (shades ? " shaded" : " flat"));
            tf->SetCamera(camera.rotationX, camera.rotationY, camera.rotationZ, camera.distance);
            // The table is an array of four-float arrays, passed on as a pointer to rows of four
            // floats.
            tf->SetTransferFunction(reinterpret_cast<const float(*)[4]>(function->m_table.data()));
            // The function stores its strength in tenths: 5 becomes 0.5, which the oracle turns
            // into an exponent of 1.5.
            tf->SetEffectFloat("OpacityStrength", float(function->m_nOpacityStrength) / 10);
            tf->SetEffectInt("Smoothness", function->m_nSmoothness);
            tf->SetEffectFloat("Brightness", 0.8f);
            tf->SetEffectBool("UseShades", shades);
            OracleEffect e;
            e.iterations = tf->GetBaseIterations();
            e.brightness = 0.8f;
            e.opacityStrength = float(function->m_nOpacityStrength) / 10;
            e.smoothness = function->m_nSmoothness;
            e.shades = shades;
            e.table = &function->m_table;
            const QImage picture = tf->Grab();
            EXPECT_GE(Agreement(picture, oracle.RenderTransfer(camera, e, 128, 128), worst), 0.99) << worst;
            // A lower bar than for the projection, since a transfer function may hide most of the
            // volume.
            EXPECT_GT(Lit(picture), 0.02);
        }

    mip->DestroyWindow();
    // Closing one window must leave the texture to the other; it goes with its last user.
    EXPECT_EQ(CGLVolumeTexture::Uses(Phantom().data()), 1);
    tf->DestroyWindow();
    EXPECT_EQ(CGLVolumeTexture::Textures(Phantom().data()), 0);
}

// The largest difference on any channel between two pictures of one size.
int WorstDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    // Different sizes count as the worst possible difference, so a limit of 1 fails instead of
    // reading past the smaller picture.
    if (x.size() != y.size()) return 255;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width() * 3; ++col)
            worst =
                std::max(worst, std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col])));
    return worst;
}

// Rays step over bricks of voxels that cannot change their pixel. A volume whose sides are no multiple
// of the brick, with bright voxels on its faces, corners and brick edges, a ball, and a slab the bone
// function hides, looks the same with the bricks as with every sample taken, from the side, along an
// axis (steps with zero components) and obliquely, and agrees with the oracle up to the border.
TEST(MCWnd3D, BrickSkippingLeavesEveryPictureAsSampledInFull)
{
    // The vector comes before the host and the windows, so that it outlives the windows created on
    // its data.
    constexpr size_t w = 37, h = 29, d = 21;
    std::vector<float> v(w * h * d, 0.0f);
    auto at = [&](size_t i, size_t j, size_t k) -> float& { return v[(k * h + j) * w + i]; };
    for (size_t k = 0; k < d; ++k)
        for (size_t j = 0; j < h; ++j)
            for (size_t i = 0; i < w; ++i)
            {
                const double r2 = (i - 18.0) * (i - 18.0) + (j - 14.0) * (j - 14.0) + (k - 10.0) * (k - 10.0);
                // Ball and slab never meet: a squared distance below 16 keeps the ball within k =
                // 7 to 13, while the slab ends at 5.
                if (r2 < 16)
                    at(i, j, k) = 0.7f;
                else if (k >= 3 && k < 6)
                    at(i, j, k) = 0.3f;
            }
    // Single voxels on both sides of the boundaries at 8, 16 and 24, and at 32 where the last,
    // partial brick along x begins. Linear filtering spreads each into its neighbours, so a brick
    // judged by its own voxels alone would lose light at its edge.
    for (auto [i, j, k] : std::vector<std::array<size_t, 3>>{{0, 0, 0},
                                                             {w - 1, h - 1, d - 1},
                                                             {w - 1, 0, 10},
                                                             {0, h - 1, d - 1},
                                                             {7, 8, 15},
                                                             {8, 15, 16},
                                                             {16, 23, 7},
                                                             {24, 7, 8},
                                                             {32, 16, 0}})
        at(i, j, k) = 0.9f;

    Host host;
    std::unique_ptr<MCWnd3D> windows[2];
    for (int mode : {0, 1})
    {
        windows[mode] = std::make_unique<MCWnd3D>();
        ASSERT_TRUE(windows[mode]->Create(&host.parent, UINT(1200 + mode), RECT{0, 0, 96, 96}, mode, v.data(),
                                          w, h, d, 1, 1, 1));
        ASSERT_TRUE(windows[mode]->HasRenderer());
        // Partial bricks count as whole ones: with sides of 8 voxels, 37 / 8 rounds up to 5 and 21
        // / 8 to 3.
        EXPECT_EQ(windows[mode]->GetEffectInt("BricksX"), 5);
        EXPECT_EQ(windows[mode]->GetEffectInt("BricksZ"), 3);
    }
    std::vector<CTransferFunction> functions;
    AddBuiltInTransferFunctions(functions);
    const CTransferFunction& bones = functions[1];
    // Entry 0 shows: nothing may be stepped over, and rays run on past the volume.
    CTransferFunction haze = functions[1];
    // Entries 0 to 7 cover samples up to about 7 / 511, so both the empty voxels and the zero
    // border take on colour. The rest of the table and the opacity strength stay those of the
    // bones.
    for (int i = 0; i < 8; ++i)
        haze.m_table[size_t(i)] = {0.2f, 0.4f, 0.8f, 0.3f};

    // Every sample taken, then the bricks back.
    auto unbricked = [](MCWnd3D& wnd)
    {
        // The count is read first and put back after the picture, because the same window goes on
        // to render the next settings with its bricks.
        const int bricks = wnd.GetEffectInt("BricksX");
        wnd.SetEffectInt("BricksX", 0);
        QImage picture = wnd.Grab();
        wnd.SetEffectInt("BricksX", bricks);
        return picture;
    };
    const VolumeOracle oracle(v, w, h, d);
    for (const OracleCamera& camera :
         {OracleCamera{0, 0, 0, -2}, OracleCamera{std::numbers::pi_v<float> / 2, 0, 0, -1.6f},
          OracleCamera{0.3f, 2.5f, 0.2f, -2.0f}, OracleCamera{-0.9f, 4.0f, 1.1f, -1.3f}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "camera " << camera.rotationX << " " << camera.rotationY << " " << camera.rotationZ);
        MCWnd3D& mip = *windows[0];
        mip.SetCamera(camera.rotationX, camera.rotationY, camera.rotationZ, camera.distance);
        // At 1.2 the 0.9 voxels reach 1.08 and are clipped to 1; at 0.5 they give 0.45, so clipped
        // and unclipped maxima are both compared.
        for (float brightness : {1.2f, 0.5f})
        {
            mip.SetEffectFloat("Brightness", brightness);
            mip.SetMipThreshold(0.1f);
            const QImage picture = mip.Grab();
            // One level of slack for rounding; a brick wrongly stepped over would show as a larger
            // difference.
            EXPECT_LE(WorstDifference(picture, unbricked(mip)), 1) << "brightness " << brightness;
            EXPECT_GT(Lit(picture), 0.1);
            OracleEffect e;
            e.iterations = mip.GetBaseIterations();
            e.brightness = brightness;
            e.threshold = 0.1f;
            int worst = 0;
            EXPECT_GE(Agreement(picture, oracle.RenderMip(camera, e, 96, 96), worst), 0.99) << worst;
        }
        MCWnd3D& tf = *windows[1];
        tf.SetCamera(camera.rotationX, camera.rotationY, camera.rotationZ, camera.distance);
        // The cast gives both pointers one type, which the braced list needs in order to be
        // deduced.
        for (const CTransferFunction* function : {&bones, static_cast<const CTransferFunction*>(&haze)})
            for (bool shades : {true, false})
            {
                tf.SetTransferFunction(reinterpret_cast<const float(*)[4]>(function->m_table.data()));
                tf.SetEffectFloat("OpacityStrength", float(function->m_nOpacityStrength) / 10);
                tf.SetEffectBool("UseShades", shades);
                const QImage picture = tf.Grab();
                EXPECT_LE(WorstDifference(picture, unbricked(tf)), 1)
                    << (function == &haze ? "haze" : "bones") << (shades ? " shaded" : " flat");
                EXPECT_GT(Lit(picture), 0.01);
                OracleEffect e;
                e.iterations = tf.GetBaseIterations();
                e.opacityStrength = float(function->m_nOpacityStrength) / 10;
                // This test sets neither smoothness nor brightness, so the oracle takes over the
                // values the window holds.
                e.smoothness = tf.GetEffectInt("Smoothness");
                e.brightness = tf.GetEffectFloat("Brightness");
                e.shades = shades;
                e.table = &function->m_table;
                int worst = 0;
                EXPECT_GE(Agreement(picture, oracle.RenderTransfer(camera, e, 96, 96), worst), 0.99) << worst;
            }
    }
}

TEST(MCWnd3D, MipCentrePixelIsTheBrightestSampleAlongTheCentralRayTimesBrightness)
{
    Host host;
    auto mip = MakeWindow(host, 0, 128, 128);
    // Unrotated, so the central ray runs along z and its expected value can be worked out from the
    // voxels alone, without the oracle.
    mip->SetCamera(0, 0, 0, -2);
    mip->SetEffectFloat("Brightness", 1.1f);
    const QImage picture = mip->Grab().convertToFormat(QImage::Format_RGB888);

    testsupport::TempDir dir;
    // Raw 4-byte floats with x fastest, which numpy reads back as [z, y, x]; the slice 15:17 then
    // picks columns 15 and 16 in y and x.
    ASSERT_TRUE(testsupport::WriteWholeFile(
        dir.File("v.f32"), std::string(reinterpret_cast<const char*>(Phantom().data()), Phantom().size() * 4)));
    // The central ray runs along z between the four middle columns; linear filtering averages them.
    const auto r = testsupport::Run({testsupport::kPython, "-c",
                                     "import sys, numpy as np\n"
                                     "v = np.fromfile(sys.argv[1], np.float32).reshape(32, 32, 32)\n"
                                     "print(round(min(v[:, 15:17, 15:17].mean(axis=(1, 2)).max() * 1.1, 1.0) * 255))\n",
                                     dir.File("v.f32")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int expected = std::stoi(r.out);
    // The four columns cross the plateau, so their mean peaks at 0.8: 0.8 * 1.1 * 255 = 224.4.
    // Pinning the number also catches a changed phantom.
    EXPECT_EQ(expected, 224);
    EXPECT_NEAR(qRed(picture.pixel(64, 64)), expected, 1);
    EXPECT_EQ(qRed(picture.pixel(64, 64)), qBlue(picture.pixel(64, 64)));
    // Rays that miss the cube stay black: entry equals exit there.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(MCWnd3D, IterationsFollowTheVolumeAndMoireReduction)
{
    // The expected counts are the volume's diagonal in voxels, rounded down: sqrt(512² + 512² +
    // 100²) is 730.9 and gives 730, and 256, 256, 128 gives exactly 384.
    EXPECT_EQ(MCWnd3D::BaseIterations(512, 512, 100), 730);
    EXPECT_EQ(MCWnd3D::BaseIterations(256, 256, 128), 384);
    Host host;
    auto wnd = MakeWindow(host, 0, 64, 64);
    // sqrt(3 * 32²) = 55.4, rounded down.
    EXPECT_EQ(wnd->GetBaseIterations(), 55);
    EXPECT_EQ(wnd->GetEffectInt("Iterations"), 55);
    wnd->EnableMoireReduction(true);
    // Moire reduction doubles the count, and switching it off must bring back the base value, not
    // halve or double it again.
    EXPECT_EQ(wnd->GetEffectInt("Iterations"), 110);
    wnd->EnableMoireReduction(false);
    EXPECT_EQ(wnd->GetEffectInt("Iterations"), 55);
    EXPECT_EQ(wnd->GetEffectInt("MaxX"), 256);
    EXPECT_EQ(wnd->GetEffectInt("MaxZ"), 128);
    EXPECT_EQ(wnd->GetEffectInt("TFMaxZ"), 32);
}

// Sends one event straight to the widget, so its handlers have run on return. As in Qt's own
// events, a move names no button and only lists the held ones, and a release no longer lists any.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, int x, int y)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(MCWnd3D, CameraDragsStopAtTheirLimits)
{
    Host host;
    auto wnd = MakeWindow(host, 0, 64, 64);
    QWidget* w = wnd->GetWidget();
    int dragged = 0;
    wnd->onCameraDragged = [&](MCWnd3D&) { ++dragged; };
    wnd->SetCamera(0, 0, 0, -1.5f);

    Mouse(w, QEvent::MouseButtonPress, Qt::RightButton, 10, 10);
    // A pixel moves the camera by 0.01: 1000 pixels down from -1.5 would reach -11.5, so the
    // distance stops at -5. The way back up stops at -1.
    Mouse(w, QEvent::MouseMove, Qt::RightButton, 10, 1010);
    EXPECT_FLOAT_EQ(wnd->GetDistance(), -5.0f);
    Mouse(w, QEvent::MouseMove, Qt::RightButton, 10, -2000);
    EXPECT_FLOAT_EQ(wnd->GetDistance(), -1.0f);
    // Only x changes here, which turns the picture about z, up to one full turn.
    Mouse(w, QEvent::MouseMove, Qt::RightButton, 5000, -2000);
    EXPECT_FLOAT_EQ(wnd->GetRotationZ(), 2 * std::numbers::pi_v<float>);
    Mouse(w, QEvent::MouseButtonRelease, Qt::RightButton, 5000, -2000);
    // One call for each of the three moves, none for the press or the release.
    EXPECT_EQ(dragged, 3);

    // A move without a held button changes nothing.
    Mouse(w, QEvent::MouseMove, Qt::NoButton, 0, 0);
    EXPECT_EQ(dragged, 3);

    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, 0, 0);
    // Dragging right and down turns both angles negative; the limit is one full turn either way.
    Mouse(w, QEvent::MouseMove, Qt::LeftButton, 9000, 9000);
    EXPECT_FLOAT_EQ(wnd->GetRotationX(), -2 * std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(wnd->GetRotationY(), -2 * std::numbers::pi_v<float>);
    Mouse(w, QEvent::MouseMove, Qt::LeftButton, -9000, -9000);
    EXPECT_FLOAT_EQ(wnd->GetRotationX(), 2 * std::numbers::pi_v<float>);
    // The button pressed last decides: a right press ends the left drag.
    Mouse(w, QEvent::MouseButtonPress, Qt::RightButton, -9000, -9000);
    // Ten pixels down take the distance from -1 to -1.1, while the X rotation keeps the value of
    // the ended left drag.
    Mouse(w, QEvent::MouseMove, Qt::RightButton, -9000, -8990);
    EXPECT_FLOAT_EQ(wnd->GetRotationX(), 2 * std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(wnd->GetDistance(), -1.1f);
    Mouse(w, QEvent::MouseButtonRelease, Qt::RightButton, 0, 0);

    // The wheel changes nothing.
    QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_FLOAT_EQ(wnd->GetDistance(), -1.1f);
}

TEST(MCWnd3D, SnapshotIsAWindowSized24BitBmp)
{
    Host host;
    auto wnd = MakeWindow(host, 0, 160, 120);
    wnd->SetCamera(std::numbers::pi_v<float> / 2, 0, 0, -1.5f);
    testsupport::TempDir dir;
    const std::string path = dir.File("model.bmp");
    ASSERT_TRUE(wnd->SaveSnapshot(path));
    // Another program reads the file, so a mistake shared by our own writer and reader cannot
    // hide; ImageMagick's identify has to be installed.
    const auto r = testsupport::Run({"identify", "-format", "%m %w %h", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "BMP3 160 120");
    const std::string bytes = testsupport::ReadWholeFile(path);
    // Makes sure the header is there before a byte at a fixed offset is read; a failed ASSERT ends
    // the test.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(uint8_t(bytes[28]), 24); // bits per pixel
    // A missing folder makes the snapshot fail; it is not created on the way.
    EXPECT_FALSE(wnd->SaveSnapshot(dir.File("missing/folder/x.bmp")));

    MCWnd3D never;
    // A window that was never created has no picture to save and must say so.
    EXPECT_FALSE(never.SaveSnapshot(dir.File("never.bmp")));
    // A second Create reports success but ignores its arguments: the null volume does no harm and
    // the mode stays 0, not 1.
    EXPECT_TRUE(wnd->Create(nullptr, 1, RECT{0, 0, 10, 10}, 1, nullptr, 0, 0, 0, 1, 1, 1)); // exists already
    EXPECT_EQ(wnd->GetMode(), 0);
}

TEST(MCWnd3D, IsosurfaceWindowDrawsTheSurfaceWithDepth)
{
    Host host;
    auto iso = MakeWindow(host, 2, 128, 128);
    ASSERT_TRUE(iso->HasRenderer());
    EXPECT_TRUE(iso->IsosurfaceBuilt());
    // Fatal, since without vertices the picture checks below would say nothing about the drawing.
    ASSERT_GT(iso->GetIsosurface().GetVertexCount(), 0u);
    iso->SetCamera(0, 0, 0, -2);
    const QImage picture = iso->Grab().convertToFormat(QImage::Format_RGB888);
    // The plateau at 0.8 is inside the 0.5 surface: the middle is lit grey, the corners are empty.
    const QRgb centre = picture.pixel(64, 64);
    EXPECT_GT(qRed(centre), 0);
    EXPECT_EQ(qRed(centre), qGreen(centre));
    EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 0, 0));
}

TEST(MCWnd3D, VolumePastTheTextureLimitFailsTheWindow)
{
    Host host;
    // A single row of 65536 voxels takes little memory, yet its width alone is more than the
    // window's 3D texture can take.
    const std::vector<float> wide(65536, 0.5f);
    MCWnd3D wnd;
    EXPECT_FALSE(wnd.Create(&host.parent, 1001, RECT{0, 0, 32, 32}, 0, const_cast<float*>(wide.data()), 65536, 1, 1,
                            1, 1, 1));
    EXPECT_FALSE(wnd.HasRenderer());
    EXPECT_FALSE(wnd.SaveSnapshot("/tmp/never-written.bmp"));
    // The failed window must leave no texture counted for this data.
    EXPECT_EQ(CGLVolumeTexture::Textures(wide.data()), 0);
}

TEST(CGLEffect, VariablesDefaultsAndCompilerMessages)
{
    CGLWidget widget(nullptr);
    widget.resize(8, 8);
    bool checked = false;
    // The effect needs the widget's OpenGL functions, so the checks run in its initialisation
    // callback.
    widget.onInitialize = [&]
    {
        CGLEffect effect;
        QString log;
        // A minimal effect: shared uniforms, one vertex and one fragment stage, and a technique of
        // one pass. The initialisers in the text are the defaults read back below.
        const QByteArray text = "@common\n"
                                "uniform float Brightness = 1.0;\n"
                                "uniform int Smoothness = 2;\n"
                                "uniform bool UseShades = true;\n"
                                "uniform vec3 limit = vec3(0.0);\n"
                                "@vertex VS\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n"
                                "@fragment FS\nout vec4 c;\nvoid main() { c = vec4(Brightness); }\n"
                                "@technique T\npass VS FS cull=back depth=on target=screen\n";
        ASSERT_TRUE(effect.Create(widget.Functions(), text, log)) << log.toStdString();
        float f = 0;
        int i = 0;
        bool b = false;
        EXPECT_TRUE(effect.GetFloat("Brightness", f));
        EXPECT_EQ(f, 1.0f);
        EXPECT_TRUE(effect.GetInt("Smoothness", i));
        EXPECT_EQ(i, 2);
        EXPECT_TRUE(effect.GetBool("UseShades", b));
        EXPECT_TRUE(b);
        // Unknown names and other types are ignored.
        EXPECT_FALSE(effect.SetFloat("Nothing", 1));
        // Setting a float through SetInt is refused without a conversion, so Brightness must still
        // read 1.0 afterwards.
        EXPECT_FALSE(effect.SetInt("Brightness", 3));
        EXPECT_TRUE(effect.GetFloat("Brightness", f));
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(effect.FindTechnique("T"), 0);
        EXPECT_EQ(effect.GetTechnique(0)->passes[0].cull, CGLEffect::Cull::Back);
        EXPECT_TRUE(effect.ApplyPass(0, 0));
        // The technique has the single pass 0, so index 1 is out of range and is refused.
        EXPECT_FALSE(effect.ApplyPass(0, 1));
        effect.Release();

        CGLEffect broken;
        // Emptied so that the stage name found below can only come from the failing compile.
        log.clear();
        // The replacement works on a copy of the text and puts an undeclared name into the
        // fragment stage, whose name the log must then contain.
        EXPECT_FALSE(broken.Create(widget.Functions(), QByteArray(text).replace("vec4(Brightness)", "vec4(Nope)"), log));
        EXPECT_TRUE(log.contains(QLatin1String("FS"))) << log.toStdString();
        // A failed ASSERT in the lambda returns from the lambda only. The flag stays false then,
        // as it does if the callback never runs, and the last check fails the test.
        checked = true;
    };
    ASSERT_TRUE(widget.Initialize());
    EXPECT_TRUE(checked);
}
} // namespace

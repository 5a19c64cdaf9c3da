// Ray casting of a 512^3 volume in an 800 x 600 window: frames per second of the maximum-intensity
// and the shaded transfer-function windows on Mesa's software renderer, beside the time per frame
// of the tests' CPU oracle drawing the same picture in the same run.
//
// A frame is one paint of the window read back as an image, so every counted frame is finished.
// The default run draws three frames and one oracle picture of each kind (the shaded oracle alone
// takes a minute or two); --full draws thirty and three. The software renderer spreads a frame over
// LP_NUM_THREADS threads (all cores unless set); the oracle uses one. Without a display the
// program runs itself again under xvfb-run.
#include "BuiltInTransferFunctions.h"
#include "CWinApp.h"
#include "MCWnd3D.h"
#include "VolumeOracle.h"
#include "WinServices.h"

#include "BenchDisplay.h"

#include <QApplication>
#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr size_t kN = 512;
constexpr int kWidth = 800, kHeight = 600;

int g_frames = 3;
int g_oracleFrames = 1;

// A plateau of 0.8 in the middle eighth, a soft ball off centre and a ramp along x, zero on the
// outer layers: every ray through the middle meets opaque tissue, the others thin haze.
const std::vector<float>& Phantom()
{
    static const std::vector<float> v = []
    {
        std::vector<float> out(kN * kN * kN, 0.0f);
        auto fill = [&out](size_t k0, size_t k1)
        {
            for (size_t k = std::max<size_t>(k0, 32); k < std::min(k1, kN - 32); ++k)
                for (size_t j = 32; j < kN - 32; ++j)
                    for (size_t i = 32; i < kN - 32; ++i)
                    {
                        const double r2 =
                            (i - 352.0) * (i - 352.0) + (j - 144.0) * (j - 144.0) + (k - 176.0) * (k - 176.0);
                        double value = 0.6 * std::exp(-r2 / 4608.0) + 0.15 * double(i) / kN;
                        if (i >= 192 && i < 320 && j >= 192 && j < 320 && k >= 192 && k < 320) value = 0.8;
                        out[(k * kN + j) * kN + i] = float(std::min(value, 1.0));
                    }
        };
        std::vector<std::thread> workers;
        for (size_t t = 0; t < 4; ++t)
            workers.emplace_back(fill, t * kN / 4, (t + 1) * kN / 4);
        for (auto& w : workers)
            w.join();
        return out;
    }();
    return v;
}

// The 3D view's first camera: the volume stood up, seen from 1.5 away.
const OracleCamera kCamera{std::numbers::pi_v<float> / 2, 0, 0, -1.5f};

const CTransferFunction& Bones()
{
    static const std::vector<CTransferFunction> functions = []
    {
        std::vector<CTransferFunction> out;
        AddBuiltInTransferFunctions(out);
        return out;
    }();
    return functions[1];
}

OracleEffect MipEffect(int iterations)
{
    OracleEffect e;
    e.iterations = iterations;
    e.brightness = 1.2f;
    e.threshold = 0.1f;
    return e;
}

OracleEffect TransferEffect(int iterations)
{
    OracleEffect e;
    e.iterations = iterations;
    e.brightness = 0.8f;
    e.opacityStrength = float(Bones().m_nOpacityStrength) / 10;
    e.smoothness = Bones().m_nSmoothness;
    e.shades = true;
    e.table = &Bones().m_table;
    return e;
}

// One window of each ray-casting kind over the phantom, sharing its texture, set as the oracle is.
class Scene
{
  public:
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }
    MCWnd3D* Window(int mode) { return mode == 0 ? m_mip.get() : m_tf.get(); }
    double SetupSeconds() const { return m_setup; }
    void Close()
    {
        if (m_mip) m_mip->DestroyWindow();
        if (m_tf) m_tf->DestroyWindow();
        m_mip.reset();
        m_tf.reset();
        m_parent.Detach();
        m_host.reset();
    }

  private:
    Scene()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(kWidth, kHeight);
        m_parent.Attach(m_host.get());
        m_host->show();
        QApplication::processEvents();
        Phantom();
        // Creation of both windows: contexts, effects and one upload of the shared texture.
        const auto start = std::chrono::steady_clock::now();
        m_mip = Make(0);
        m_tf = Make(1);
        m_setup = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!m_mip || !m_tf) return;
        m_mip->SetCamera(kCamera.rotationX, kCamera.rotationY, kCamera.rotationZ, kCamera.distance);
        const OracleEffect mip = MipEffect(m_mip->GetBaseIterations());
        m_mip->SetEffectFloat("Brightness", mip.brightness);
        m_mip->SetMipThreshold(mip.threshold);
        m_tf->SetCamera(kCamera.rotationX, kCamera.rotationY, kCamera.rotationZ, kCamera.distance);
        const OracleEffect tf = TransferEffect(m_tf->GetBaseIterations());
        m_tf->SetTransferFunction(reinterpret_cast<const float(*)[4]>(tf.table->data()));
        m_tf->SetEffectFloat("OpacityStrength", tf.opacityStrength);
        m_tf->SetEffectInt("Smoothness", tf.smoothness);
        m_tf->SetEffectFloat("Brightness", tf.brightness);
        m_tf->SetEffectBool("UseShades", tf.shades);
    }

    std::unique_ptr<MCWnd3D> Make(int mode)
    {
        auto wnd = std::make_unique<MCWnd3D>();
        const auto& v = Phantom();
        if (!wnd->Create(&m_parent, UINT(1001 + mode), RECT{0, 0, kWidth, kHeight}, mode,
                         const_cast<float*>(v.data()), kN, kN, kN, 1, 1, 1))
            return nullptr;
        return wnd;
    }

    std::unique_ptr<QWidget> m_host;
    CWnd m_parent;
    std::unique_ptr<MCWnd3D> m_mip, m_tf;
    double m_setup = 0;
};

// The share of pixels within two steps of the oracle's on every channel.
double Agreement(const QImage& picture, const std::vector<std::array<float, 3>>& oracle)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() * rgb.height() != int(oracle.size())) return 0;
    size_t good = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
        {
            const QRgb p = rgb.pixel(x, y);
            const auto& o = oracle[size_t(y * rgb.width() + x)];
            const int d = std::max({std::abs(qRed(p) - int(std::lround(o[0] * 255))),
                                    std::abs(qGreen(p) - int(std::lround(o[1] * 255))),
                                    std::abs(qBlue(p) - int(std::lround(o[2] * 255)))});
            good += d <= 2;
        }
    return double(good) / double(oracle.size());
}

QImage g_pictures[2];

// mode 0: maximum intensity, 1: shaded transfer function.
void BM_GlRaycast(benchmark::State& state, int mode)
{
    MCWnd3D* wnd = Scene::Get().Window(mode);
    if (!wnd || !wnd->HasRenderer())
    {
        state.SkipWithError("the window has no renderer (volume texture or context failed)");
        return;
    }
    QImage picture = wnd->Grab(); // the first frame also compiles the driver's shader variants
    for (auto _ : state)
    {
        picture = wnd->Grab();
        benchmark::DoNotOptimize(picture.constBits());
    }
    g_pictures[mode] = picture;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["iterations"] = wnd->GetBaseIterations();
    state.counters["setup_s"] = Scene::Get().SetupSeconds();
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["gl_threads"] = threads ? std::atof(threads) : double(std::thread::hardware_concurrency());
}

void BM_OracleRaycast(benchmark::State& state, int mode)
{
    const VolumeOracle oracle(Phantom(), kN, kN, kN);
    const int iterations = MCWnd3D::BaseIterations(kN, kN, kN);
    std::vector<std::array<float, 3>> picture;
    for (auto _ : state)
    {
        picture = mode == 0 ? oracle.RenderMip(kCamera, MipEffect(iterations), kWidth, kHeight)
                            : oracle.RenderTransfer(kCamera, TransferEffect(iterations), kWidth, kHeight);
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Proof that both drew the same picture: the share of pixels within 2/255 of each other.
    if (!g_pictures[mode].isNull()) state.counters["agree"] = Agreement(g_pictures[mode], picture);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Before the flags are taken out of argv, so that the run under the virtual display gets them too.
    RerunUnderXvfb(argv);
    // --full: many frames and three oracle pictures of each kind; the default run stays short.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--full") == 0)
        {
            g_frames = 30;
            g_oracleFrames = 3;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM",
                qgetenv("DISPLAY").isEmpty() ? QByteArray("offscreen") : QByteArray("xcb"));
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InitWinApplication();
    PrintedMessageBoxes boxes;
    CWinServices::SetMessageBoxes(&boxes);

    for (int mode : {0, 1})
    {
        benchmark::RegisterBenchmark(mode == 0 ? "BM_GlRaycast/mip" : "BM_GlRaycast/tfunction", BM_GlRaycast,
                                     mode)
            ->Iterations(g_frames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(mode == 0 ? "BM_OracleRaycast/mip" : "BM_OracleRaycast/tfunction",
                                     BM_OracleRaycast, mode)
            ->Iterations(g_oracleFrames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scene::Get().Close();
    return 0;
}

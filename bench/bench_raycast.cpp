// Ray casting on Mesa's software renderer. First the goal rows: a 512 x 512 x 256 CT in a 512 x 512
// window, maximum intensity and shaded transfer function, turned a step each frame, in alternating
// rounds beside VTK's GPU volume ray caster (bench/vtk_raycast.py, a child process on the same Mesa
// and display) drawing the same voxels, read from one raw file, at the same sample distance; frames
// a second of both and their ratio. Then a 512^3 volume in an 800 x 600 window beside the time per
// frame of the tests' CPU oracle drawing the same picture in the same run.
//
// A frame is one paint of the window read back as an image, so every counted frame is finished.
// The default run has two goal rounds of four frames, then draws three frames and one oracle picture
// of each kind (the shaded oracle alone takes a minute or two); --full three rounds of eight, thirty
// frames and three pictures; --goal-only stops after the goal rows, and QM_BENCH_OURS_ONLY=1 leaves
// VTK out of them (for profiling ours). The software renderer spreads a frame over LP_NUM_THREADS
// threads (all cores unless set), VTK's as well; the oracle uses one. Without a display the program
// runs itself again under xvfb-run.
#include "BuiltInTransferFunctions.h"
#include "CWinApp.h"
#include "MCWnd3D.h"
#include "OracleAgreement.h"
#include "VolumeOracle.h"
#include "WinServices.h"

#include "BenchDisplay.h"
#include "BenchProcess.h"
#include "GlContexts.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

// --- The goal rows: ours beside VTK on the same CT, window and sample distance. ---

constexpr int kGoalW = 512, kGoalH = 512, kGoalD = 256;
constexpr int kGoalView = 512;
constexpr float kGoalStep = 0.05f; // radians turned about the screen's vertical axis each frame
int g_goalRounds = 2;
int g_goalFrames = 4;

std::filesystem::path GoalFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / "qm-bench-raycast";
    std::filesystem::create_directories(dir);
    return dir;
}

// The CT phantom, made once by the VTK side's script into a raw file that both sides read.
const std::vector<float>& GoalVolume()
{
    static const std::vector<float> v = []
    {
        const size_t count = size_t(kGoalW) * kGoalH * kGoalD;
        const auto raw = GoalFolder() / "ct-512x512x256.f32";
        if (!std::filesystem::exists(raw) || std::filesystem::file_size(raw) != count * sizeof(float))
            RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/vtk_raycast.py", "make", raw.string(),
                      std::to_string(kGoalW), std::to_string(kGoalH), std::to_string(kGoalD)});
        std::vector<float> out(count);
        std::ifstream in(raw, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(out.data()), std::streamsize(count * sizeof(float))))
            out.clear();
        return out;
    }();
    return v;
}

// The shaded window's transfer function as float RGBA entries, for the VTK side.
std::string GoalTable()
{
    const auto path = GoalFolder() / "bones.f32";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bones().m_table.data()), std::streamsize(sizeof Bones().m_table));
    return path.string();
}


// A value "key=..." of the child's output; NaN when absent.
double OutputValue(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return std::atof(line.c_str() + key.size() + 1);
    return std::nan("");
}

// Our two windows over the CT in a 512 x 512 host, set as the VTK side is.
class GoalScene
{
  public:
    static GoalScene& Get()
    {
        static GoalScene scene;
        return scene;
    }
    MCWnd3D* Window(int mode) { return mode == 0 ? m_mip.get() : m_tf.get(); }
    void Close()
    {
        for (auto* w : {m_mip.get(), m_tf.get()})
            if (w) w->DestroyWindow();
        m_mip.reset();
        m_tf.reset();
        m_parent.Detach();
        m_host.reset();
    }

  private:
    GoalScene()
    {
        if (GoalVolume().empty()) return;
        m_host = std::make_unique<QWidget>();
        m_host->resize(kGoalView, kGoalView);
        m_parent.Attach(m_host.get());
        m_host->show();
        QApplication::processEvents();
        for (int mode : {0, 1})
        {
            auto wnd = std::make_unique<MCWnd3D>();
            if (!wnd->Create(&m_parent, UINT(1101 + mode), RECT{0, 0, kGoalView, kGoalView}, mode,
                             const_cast<float*>(GoalVolume().data()), kGoalW, kGoalH, kGoalD, 1, 1, 1))
                continue;
            wnd->SetCamera(kCamera.rotationX, kCamera.rotationY, kCamera.rotationZ, kCamera.distance);
            const OracleEffect e =
                mode == 0 ? MipEffect(wnd->GetBaseIterations()) : TransferEffect(wnd->GetBaseIterations());
            wnd->SetEffectFloat("Brightness", e.brightness);
            if (mode == 0)
                wnd->SetMipThreshold(e.threshold);
            else
            {
                wnd->SetTransferFunction(reinterpret_cast<const float(*)[4]>(e.table->data()));
                wnd->SetEffectFloat("OpacityStrength", e.opacityStrength);
                wnd->SetEffectInt("Smoothness", e.smoothness);
                wnd->SetEffectBool("UseShades", e.shades);
            }
            (mode == 0 ? m_mip : m_tf) = std::move(wnd);
        }
    }

    std::unique_ptr<QWidget> m_host;
    CWnd m_parent;
    std::unique_ptr<MCWnd3D> m_mip, m_tf;
};

// User and system time of every thread of this process, the software renderer's included.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Frames a second of our window over `frames` turned frames after the warm-up frame, which is kept in
// `first`; NaN without a renderer.
double OursFps(int mode, int frames, QImage& first, double& cpuPerFrame)
{
    MCWnd3D* wnd = GoalScene::Get().Window(mode);
    if (!wnd || !wnd->HasRenderer()) return std::nan("");
    wnd->SetRotationY(kCamera.rotationY);
    first = wnd->Grab();
    const double cpu0 = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f)
    {
        wnd->SetRotationY(kCamera.rotationY + float(f) * kGoalStep);
        const QImage picture = wnd->Grab();
        benchmark::DoNotOptimize(picture.constBits());
    }
    const double seconds = SecondsSince(start);
    cpuPerFrame = (ProcessCpuSeconds() - cpu0) / frames;
    return double(frames) / seconds;
}

// Frames a second of VTK's GPU ray caster on the same CT; its warm-up frame is written to `picture`.
double VtkFps(int mode, int frames, const std::string& picture, std::string& renderer, double& cpuPerFrame)
{
    const int iterations = MCWnd3D::BaseIterations(kGoalW, kGoalH, kGoalD);
    char sampleDistance[32], rotation[3][32], distance[32], step[32];
    std::snprintf(sampleDistance, sizeof sampleDistance, "%.9g", 1.0 / iterations);
    std::snprintf(rotation[0], 32, "%.9g", double(kCamera.rotationX));
    std::snprintf(rotation[1], 32, "%.9g", double(kCamera.rotationY));
    std::snprintf(rotation[2], 32, "%.9g", double(kCamera.rotationZ));
    std::snprintf(distance, sizeof distance, "%.9g", double(kCamera.distance));
    std::snprintf(step, sizeof step, "%.9g", double(kGoalStep));
    const OracleEffect e = mode == 0 ? MipEffect(iterations) : TransferEffect(iterations);
    char brightness[32], threshold[32], strength[32];
    std::snprintf(brightness, sizeof brightness, "%.9g", double(e.brightness));
    std::snprintf(threshold, sizeof threshold, "%.9g", double(e.threshold));
    std::snprintf(strength, sizeof strength, "%.9g", double(e.opacityStrength));
    std::vector<std::string> argv{"/usr/bin/python3",
                                  QM_SOURCE_DIR "/bench/vtk_raycast.py",
                                  "render",
                                  "--raw",
                                  (GoalFolder() / "ct-512x512x256.f32").string(),
                                  "--dims",
                                  std::to_string(kGoalW),
                                  std::to_string(kGoalH),
                                  std::to_string(kGoalD),
                                  "--mode",
                                  mode == 0 ? "mip" : "shaded",
                                  "--size",
                                  std::to_string(kGoalView),
                                  std::to_string(kGoalView),
                                  "--rotation",
                                  rotation[0],
                                  rotation[1],
                                  rotation[2],
                                  "--distance",
                                  distance,
                                  "--step",
                                  step,
                                  "--sample-distance",
                                  sampleDistance,
                                  "--frames",
                                  std::to_string(frames),
                                  "--brightness",
                                  brightness,
                                  "--threshold",
                                  threshold,
                                  "--picture",
                                  picture};
    if (mode == 1) argv.insert(argv.end(), {"--table", GoalTable(), "--opacity-strength", strength});
    const std::string out = (GoalFolder() / "vtk.out").string(), err = (GoalFolder() / "vtk.err").string();
    if (RunQuiet(argv, err, out) != 0)
    {
        std::fprintf(stderr, "VTK side failed; see %s\n", err.c_str());
        return std::nan("");
    }
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("renderer=", 0) == 0) renderer = line.substr(9);
    cpuPerFrame = OutputValue(out, "cpu_s");
    return OutputValue(out, "fps");
}

// The share of pixels within `tolerance` of VTK's picture on every channel, and the mean difference.
std::pair<double, double> Likeness(const QImage& ours, const std::string& vtkPicture, int tolerance)
{
    const QImage rgb = ours.convertToFormat(QImage::Format_RGB888);
    std::ifstream in(vtkPicture, std::ios::binary);
    std::vector<unsigned char> theirs(size_t(kGoalView) * kGoalView * 3);
    if (rgb.width() != kGoalView || rgb.height() != kGoalView ||
        !in.read(reinterpret_cast<char*>(theirs.data()), std::streamsize(theirs.size())))
        return {std::nan(""), std::nan("")};
    size_t good = 0;
    double sum = 0;
    for (int y = 0; y < kGoalView; ++y)
    {
        const unsigned char* row = rgb.constScanLine(y);
        for (int x = 0; x < kGoalView; ++x)
        {
            int worst = 0;
            for (int c = 0; c < 3; ++c)
            {
                const int d =
                    std::abs(int(row[3 * x + c]) - int(theirs[(size_t(y) * kGoalView + x) * 3 + c]));
                worst = std::max(worst, d);
                sum += d;
            }
            good += worst <= tolerance;
        }
    }
    const double pixels = double(kGoalView) * kGoalView;
    return {double(good) / pixels, sum / (3 * pixels)};
}

double Median(std::vector<double> v)
{
    std::erase_if(v, [](double x) { return std::isnan(x); });
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// "min-max" of the rounds.
std::string Range(const std::vector<double>& v)
{
    if (v.empty()) return "-";
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    char text[48];
    std::snprintf(text, sizeof text, "%.2f-%.2f", *low, *high);
    return text;
}

void RunGoalRows()
{
    if (GoalVolume().empty())
    {
        std::printf("goal rows skipped: the CT phantom could not be made\n");
        return;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::vector<double> ours[2], vtk[2], oursCpu[2], vtkCpu[2];
    std::string renderer;
    QImage firstOurs[2];
    const std::string picture[2] = {(GoalFolder() / "vtk-mip.rgb").string(),
                                    (GoalFolder() / "vtk-shaded.rgb").string()};
    for (int round = 0; round < g_goalRounds; ++round)
        for (int mode : {0, 1})
        {
            // Alternating, so that a change in the machine's load falls on both sides alike.
            double cpu = 0;
            ours[mode].push_back(OursFps(mode, g_goalFrames, firstOurs[mode], cpu));
            oursCpu[mode].push_back(cpu);
            if (std::getenv("QM_BENCH_OURS_ONLY")) continue; // profiling ours alone
            vtk[mode].push_back(VtkFps(mode, g_goalFrames, picture[mode], renderer, cpu));
            vtkCpu[mode].push_back(cpu);
        }
    std::printf(
        "\nVolume view goal: %d x %d x %d CT, %d x %d window, step 1/%d of the cube, %d frames a round, "
        "%d rounds, LP_NUM_THREADS=%s, VTK on %s\n",
        kGoalW, kGoalH, kGoalD, kGoalView, kGoalView, MCWnd3D::BaseIterations(kGoalW, kGoalH, kGoalD),
        g_goalFrames, g_goalRounds, threads ? threads : "all cores", renderer.c_str());
    std::printf("%-8s %10s %10s %12s %12s %16s %14s %14s\n", "row", "ours fps", "VTK fps", "ours min-max",
                "VTK min-max", "time ours/VTK", "ours cpu s/f", "VTK cpu s/f");
    for (int mode : {0, 1})
    {
        const double o = Median(ours[mode]), v = Median(vtk[mode]);
        const std::string oursRange = Range(ours[mode]), vtkRange = Range(vtk[mode]);
        std::printf("%-8s %10.3f %10.3f %12s %12s %5.2f (goal <= 1) %14.2f %14.2f\n",
                    mode == 0 ? "mip" : "shaded", o, v, oursRange.c_str(), vtkRange.c_str(), v / o,
                    Median(oursCpu[mode]), Median(vtkCpu[mode]));
    }
    for (int mode : {0, 1})
        firstOurs[mode].save(QString::fromStdString(
            (GoalFolder() / (mode == 0 ? "ours-mip.png" : "ours-shaded.png")).string()));
    // Proof that both drew the same volume from the same place: the first frames side by side.
    for (int mode : {0, 1})
    {
        const auto [share, mean] = Likeness(firstOurs[mode], picture[mode], 16);
        std::printf("%-8s first frames: %.1f %% of pixels within 16/255 of VTK's, mean difference %.1f/255\n",
                    mode == 0 ? "mip" : "shaded", 100 * share, mean);
    }
    std::printf("\n");
    std::fflush(stdout);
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
            g_goalRounds = 3;
            g_goalFrames = 8;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    PrepareSharedGlContexts();
    QApplication app(argc, argv);
    InitWinApplication();
    PrintedMessageBoxes boxes;
    CWinServices::SetMessageBoxes(&boxes);

    // --goal-only: the rows beside VTK alone.
    bool goalOnly = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--goal-only") == 0)
        {
            goalOnly = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    RunGoalRows();
    GoalScene::Get().Close();
    if (goalOnly) return 0;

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
    RunSelectedBenchmarks(argc, argv);
    Scene::Get().Close();
    return 0;
}

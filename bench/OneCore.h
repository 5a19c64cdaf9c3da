// One core against one core: while a OneCore lives, every thread of this process runs on the processor
// the calling thread was on, our parallel loops run on the calling thread alone, and every program
// started meanwhile inherits that one processor. ffmpeg and libx264, ImageMagick's OpenMP, numpy and the
// Mesa renderer size their thread pools from the processors a process may use, so they run one thread's
// worth of work too, whatever their own settings say. The benchmarks' "(one core)" rows run inside one.
#pragma once

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

class OneCore
{
  public:
    OneCore()
    {
        CPU_ZERO(&m_all);
        sched_getaffinity(0, sizeof m_all, &m_all);
        const int cpu = sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu >= 0 ? cpu : 0, &one);
        SetEveryThread(one);
        m_limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        // Programs that read it size their OpenMP pools by it rather than by the processors they may use.
        SaveAndSet("OMP_NUM_THREADS", m_omp);
        SaveAndSet("MAGICK_THREAD_LIMIT", m_magick);
        SaveAndSet("LP_NUM_THREADS", m_lp);
        ++Depth();
    }
    ~OneCore()
    {
        --Depth();
        Restore("LP_NUM_THREADS", m_lp);
        Restore("MAGICK_THREAD_LIMIT", m_magick);
        Restore("OMP_NUM_THREADS", m_omp);
        m_limit.reset();
        SetEveryThread(m_all);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    static bool Active() { return Depth() > 0; }

  private:
    struct Saved
    {
        bool had = false;
        std::string value;
    };

    static int& Depth()
    {
        static int depth = 0;
        return depth;
    }

    static void SetEveryThread(const cpu_set_t& set)
    {
        if (DIR* tasks = opendir("/proc/self/task"))
        {
            while (const dirent* entry = readdir(tasks))
                if (entry->d_name[0] != '.')
                    sched_setaffinity(pid_t(std::atoi(entry->d_name)), sizeof set, &set);
            closedir(tasks);
        }
        sched_setaffinity(0, sizeof set, &set);
    }

    static void SaveAndSet(const char* name, Saved& saved)
    {
        if (const char* value = std::getenv(name)) saved = {true, value};
        setenv(name, "1", 1);
    }

    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.had)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    cpu_set_t m_all;
    std::unique_ptr<tbb::global_control> m_limit;
    Saved m_omp, m_magick, m_lp;
};

// The key a benchmark keeps its time under: `name`, or "name (one core)" inside a OneCore.
inline std::string CoreKey(const std::string& name)
{
    return OneCore::Active() ? name + " (one core)" : name;
}

// A benchmark function run again inside a OneCore; registered as the same row's "(one core)" twin.
template <void (*Body)(benchmark::State&)> void OnOneCore(benchmark::State& state)
{
    OneCore pin;
    Body(state);
}

// Registers `f` again, run inside a OneCore, as the row "f/one_core"; the settings follow as for BENCHMARK.
#define BENCHMARK_ONE_CORE(f) BENCHMARK(OnOneCore<f>)->Name(#f "/one_core")

// Font fitting from many threads at once, as the burning and export threads fit.
#pragma once

#include "FontFitting.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Empties the fit cache, runs `fit(t, wrong)` in eight threads at once (t = 0 to 7), each counting in
// `wrong` the fits that differ from the serial ones, and gives the count.
inline int WrongFitsOfEightThreads(const std::function<void(int t, std::atomic<int>& wrong)>& fit)
{
    ClearFontFitCache();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { fit(t, wrong); });
    for (auto& th : threads)
        th.join();
    return wrong;
}

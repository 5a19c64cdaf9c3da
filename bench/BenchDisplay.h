// What the benchmarks that open real windows share: a virtual display when there is none, and message
// boxes that print instead of waiting for a click.
#pragma once

#include "WinServices.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// No message box may wait for a click here.
class PrintedMessageBoxes : public IMessageBoxes
{
  public:
    int Show(CWnd*, const CString& text, const CString& caption, UINT) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
        return IDOK;
    }
};

// Runs this program again under a virtual display when there is none; returns only when it is not
// rerun (a display exists, this is the rerun, or xvfb-run cannot be started).
inline void RerunUnderXvfb(char** argv)
{
    if (std::getenv("DISPLAY") || std::getenv("QM_BENCH_NO_XVFB")) return;
    setenv("QM_BENCH_NO_XVFB", "1", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1024x768x24")};
    for (char** a = argv; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
}

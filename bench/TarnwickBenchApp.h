// The viewer benchmarks' program: one application for the whole run, its profile in a folder of
// its own under the temporary folder so that no run touches the user's settings.
#pragma once

#include "CKelmoDicomApp.h"
#include "CMainFrame.h"

#include <QSize>
#include <QWidget>
#include <QtGlobal>

#include <filesystem>
#include <memory>

// `homeName` names the profile folder; a non-empty `size` resizes the main window once.
inline CKelmoDicomApp& TarnwickBenchApp(const char* homeName, QSize size = {})
{
    static std::unique_ptr<CKelmoDicomApp> app = [&]
    {
        const std::filesystem::path home = std::filesystem::temp_directory_path() / homeName;
        std::filesystem::create_directories(home);
        qputenv("TARNWICK_HOME", home.string().c_str());
        auto p = std::make_unique<CKelmoDicomApp>();
        p->InitInstance({});
        if (!size.isEmpty()) p->GetMainFrame()->GetWidget()->resize(size);
        return p;
    }();
    return *app;
}

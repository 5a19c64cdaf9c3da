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

// The run's application, empty until TarnwickBenchApp makes it.
inline std::unique_ptr<CKelmoDicomApp>& TarnwickBenchAppSlot()
{
    static std::unique_ptr<CKelmoDicomApp> app;
    return app;
}

// `homeName` names the profile folder; a non-empty `size` resizes the main window once.
inline CKelmoDicomApp& TarnwickBenchApp(const char* homeName, QSize size = {})
{
    std::unique_ptr<CKelmoDicomApp>& app = TarnwickBenchAppSlot();
    if (!app)
    {
        const std::filesystem::path home = std::filesystem::temp_directory_path() / homeName;
        std::filesystem::create_directories(home);
        qputenv("TARNWICK_HOME", home.string().c_str());
        app = std::make_unique<CKelmoDicomApp>();
        app->InitInstance({});
        if (!size.isEmpty()) app->GetMainFrame()->GetWidget()->resize(size);
    }
    return *app;
}

// Ends the application while QApplication still exists: its windows cannot outlive it. Called at the
// end of main, before QApplication goes.
inline void EndTarnwickBenchApp()
{
    std::unique_ptr<CKelmoDicomApp>& app = TarnwickBenchAppSlot();
    if (!app) return;
    app->ExitInstance();
    app.reset();
}

// The files of make_view_files.py, written once for the whole test program, and series opened from them.
#pragma once

#include "CDicomSeries.h"
#include "FrameBitmaps.h"
#include "GuiTestSupport.h"

#include <QString>
#include <gtest/gtest.h>

inline QString ViewTestFiles()
{
    const QString dir = ScriptFiles("tests/windows/views/make_view_files.py");
    static bool installed = false;
    if (!installed)
    {
        installed = true;
        InstallFrameBitmapServices();
    }
    return dir;
}

// A new series of the file; the caller hands it to a document, which owns it.
inline CDicomSeries* OpenViewTestSeries(const char* name)
{
    auto* pSeries = new CDicomSeries;
    CStringA path((ViewTestFiles() + "/" + name).toLocal8Bit().constData());
    EXPECT_TRUE(pSeries->OpenFile(path)) << name;
    return pSeries;
}

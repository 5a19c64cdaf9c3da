// The files of make_view_files.py, written once for the whole test program, and series opened from them.
#pragma once

#include "CDicomSeries.h"
#include "FrameBitmaps.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString ViewTestFiles()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_SOURCE_DIR "/tests/windows/views/make_view_files.py"), dir.path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        InstallFrameBitmapServices();
    }
    return dir.path();
}

// A new series of the file; the caller hands it to a document, which owns it.
inline CDicomSeries* OpenViewTestSeries(const char* name)
{
    auto* pSeries = new CDicomSeries;
    CStringA path((ViewTestFiles() + "/" + name).toLocal8Bit().constData());
    EXPECT_TRUE(pSeries->OpenFile(path)) << name;
    return pSeries;
}

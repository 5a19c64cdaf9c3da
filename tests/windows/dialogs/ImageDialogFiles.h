// The files of make_image_files.py, written once per test program, and series opened from them.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CString.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline QString ImageDialogFiles()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_SOURCE_DIR "/tests/windows/dialogs/make_image_files.py"), dir.path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    return dir.path();
}

inline std::unique_ptr<CDicomSeries> OpenImageSeries(const char* name)
{
    auto pSeries = std::make_unique<CDicomSeries>();
    CStringA path((ImageDialogFiles() + "/" + name).toLocal8Bit().constData());
    EXPECT_TRUE(pSeries->OpenFile(path)) << name;
    return pSeries;
}

// Ultrasound frames without undo take their images from the file one at a time.
class SingleImageScope
{
  public:
    SingleImageScope() : m_bWas(CDicomFile::GetDisableUndoInUS()) { CDicomFile::SetDisableUndoInUS(true); }
    ~SingleImageScope() { CDicomFile::SetDisableUndoInUS(m_bWas); }

  private:
    bool m_bWas;
};

// The files of make_image_files.py, written once per test program, and series opened from them.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CString.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

inline QString ImageDialogFiles()
{
    return ScriptFiles("tests/windows/dialogs/make_image_files.py");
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

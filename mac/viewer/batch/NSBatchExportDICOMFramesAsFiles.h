// The batch window that writes every frame of each DICOM file of a folder as a DICOM file of its own
// beside it ("<base>-frame_001.dcm", ...), each with a SOP Instance UID of its own.
#pragma once

#include "BatchFrame.h"

class NSBatchExportDICOMFramesAsFiles : public BatchFrame
{
  public:
    explicit NSBatchExportDICOMFramesAsFiles(
        NSString nibName = QStringLiteral("NSBatchExportDICOMFramesAsFiles"));

    void onButtonExport();

  protected:
    void windowDidLoad() override;
};

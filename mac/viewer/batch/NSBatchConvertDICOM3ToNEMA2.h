// The batch window that turns the DICOM files that are not implicit VR into ACR-NEMA files (no file meta
// information, implicit VR little endian), beside each source ("_n2.dcm") or in its place.
#pragma once

#include "BatchFrame.h"

class NSBatchConvertDICOM3ToNEMA2 : public BatchFrame
{
  public:
    explicit NSBatchConvertDICOM3ToNEMA2(NSString nibName = QStringLiteral("NSBatchConvertDICOM3ToNEMA2"));

    void onButtonConvert();

  protected:
    void windowDidLoad() override;
};

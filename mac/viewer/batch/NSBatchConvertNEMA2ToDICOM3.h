// The batch window that turns the ACR-NEMA files (implicit VR, no preamble) into DICOM files with file meta
// information, beside each source ("_p10.dcm") or in its place.
#pragma once

#include "BatchFrame.h"

class NSBatchConvertNEMA2ToDICOM3 : public BatchFrame
{
  public:
    explicit NSBatchConvertNEMA2ToDICOM3(NSString nibName = QStringLiteral("NSBatchConvertNEMA2ToDICOM3"));

    void onButtonConvert();

  protected:
    void windowDidLoad() override;
};

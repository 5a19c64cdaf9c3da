// The batch window that writes the header of every DICOM file of a folder as a text file beside it
// ("<base>-header.txt": a UTF-8 byte-order mark, one CR LF line per element, sequence contents
// indented by a tab a level).
#pragma once

#include "BatchFrame.h"

class NSBatchExportDICOMHeaders : public BatchFrame
{
  public:
    explicit NSBatchExportDICOMHeaders(NSString nibName = QStringLiteral("NSBatchExportDICOMHeaders"));

    void onButtonExport();

  protected:
    void windowDidLoad() override;
};

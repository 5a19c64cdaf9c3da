// The batch window that decodes the compressed files of a folder into a chosen uncompressed transfer
// syntax, beside each source ("_uc.dcm") or in its place.
#pragma once

#include "BatchFrame.h"

class NSBatchConvertToUncompressedDICOM : public BatchFrame
{
  public:
    explicit NSBatchConvertToUncompressedDICOM(
        NSString nibName = QStringLiteral("NSBatchConvertToUncompressedDICOM"));

    void onButtonConvert();
    // The chosen item of comboTransferSyntax (the stored choice while the window is not loaded).
    long selectedTransferSyntax() const;
    void setSelectedTransferSyntax(long item);

  protected:
    void windowDidLoad() override;

  private:
    long m_item = 0;
};

// The kept selections of an ultrasound series' active frame, measured in the units of a region chosen from
// the file, with the kept-selection commands.
#pragma once

#include "NSSelectionInformationPanel.h"

class NSUSROIInfo : public NSSelectionInformationPanel
{
  public:
    explicit NSUSROIInfo(NSString nibName = QStringLiteral("NSUSROIInfo"))
        : NSSelectionInformationPanel(std::move(nibName), std::make_unique<TableUSKeptSelectionInfo>(), true,
                                      true, "selection_info")
    {
    }
    TableUSKeptSelectionInfo* tableUSKeptSelectionInfo() const
    {
        return static_cast<TableUSKeptSelectionInfo*>(table());
    }
};

// The statistics of each frame's current selection on an ultrasound series, with the area in the units of a
// region chosen from the file.
#pragma once

#include "NSSelectionInformationPanel.h"

class NSUSSelectionInfo : public NSSelectionInformationPanel
{
  public:
    explicit NSUSSelectionInfo(NSString nibName = QStringLiteral("NSUSSelectionInfo"))
        : NSSelectionInformationPanel(std::move(nibName), std::make_unique<TableUSSelectionInfo>(), false,
                                      true, "selection_current_selection_info")
    {
    }
    TableUSSelectionInfo* tableUSSelectionInfo() const { return static_cast<TableUSSelectionInfo*>(table()); }
};

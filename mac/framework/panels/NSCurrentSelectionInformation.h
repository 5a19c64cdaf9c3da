// The statistics of each frame's current selection, with area and volume on the series' pixel spacing and
// slice thickness, which the panel can also correct.
#pragma once

#include "NSSelectionInformationPanel.h"

class NSCurrentSelectionInformation : public NSSelectionInformationPanel
{
  public:
    explicit NSCurrentSelectionInformation(NSString nibName = QStringLiteral("NSCurrentSelectionInformation"))
        : NSSelectionInformationPanel(std::move(nibName), std::make_unique<TableSelectionInformation>(),
                                      false, false, "selection_current_selection_info")
    {
    }
    TableSelectionInformation* tableSelectionInformation() const
    {
        return static_cast<TableSelectionInformation*>(table());
    }
};

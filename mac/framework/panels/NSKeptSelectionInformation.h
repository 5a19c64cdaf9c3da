// The statistics of the active frame's kept selections, which the panel removes, restores as the current
// selection, recolours and lists pixel by pixel.
#pragma once

#include "NSSelectionInformationPanel.h"

class NSKeptSelectionInformation : public NSSelectionInformationPanel
{
  public:
    explicit NSKeptSelectionInformation(NSString nibName = QStringLiteral("NSKeptSelectionInformation"))
        : NSSelectionInformationPanel(std::move(nibName), std::make_unique<TableKeptSelectionInformation>(),
                                      true, false, "selection_info")
    {
    }
    TableKeptSelectionInformation* tableKeptSelectionInformation() const
    {
        return static_cast<TableKeptSelectionInformation*>(table());
    }
};

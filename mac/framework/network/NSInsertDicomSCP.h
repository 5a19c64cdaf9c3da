// Asks for a new remote DICOM node (AE title, IPv4 address, port) and can verify it before it is added.
#pragma once

#include "NSDicomNodePanel.h"

class NSInsertDicomSCP : public NSDicomNodePanel
{
  public:
    explicit NSInsertDicomSCP(NSString nibName = QStringLiteral("NSInsertDicomSCP"))
        : NSDicomNodePanel(std::move(nibName))
    {
    }
};

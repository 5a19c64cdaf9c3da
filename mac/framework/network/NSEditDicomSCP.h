// Edits a remote DICOM node (AE title, IPv4 address, port) and can verify it; the edited values
// replace the stored ones only after OK.
#pragma once

#include "NSDicomNodePanel.h"

class NSEditDicomSCP : public NSDicomNodePanel
{
  public:
    explicit NSEditDicomSCP(NSString nibName = QStringLiteral("NSEditDicomSCP"));

    // The node to edit; before the window loads.
    void insertServer_withIP_andPort(const NSString& title, const NSString& address, NSInteger port);
    // Copies the fields into the stored node, then ends as OK.
    void buttonOK() override;

    NSString strAETitle;
    NSString strIPAddress;
    NSInteger nPort = 0;
    // The node's TLS flag: preset before the window loads, copied back by OK.
    bool bTLS = false;

  protected:
    void windowDidLoad() override;
};

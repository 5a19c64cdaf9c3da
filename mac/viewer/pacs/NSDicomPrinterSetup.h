// The modal window that keeps the list of DICOM printers: insert, edit, delete, reorder and echo them.
// OK writes "printers.bcfg" (the network services' node list stays as it is); Cancel and the close box
// keep the file as it was.
#pragma once

#include "NSDicomNodeListWindow.h"
#include "TableDICOMPrinters.h"

class NSDicomPrinterSetup : public NSDicomNodeListWindow
{
  public:
    NSDicomPrinterSetup();

    // Echoes the selected printer and tells the result in an application-modal alert.
    void buttonEcho();
    // That alert, which the print window's echo shows too.
    static void showEchoResult(bool verified, const NSString& title, const NSString& address, long long port);
    void buttonOK();

    TableDICOMPrinters& tableDICOMPrinters() { return m_printers; }

  protected:
    void windowDidLoad() override;
    DicomNodeTable& nodeTable() override { return m_printers; }

  private:
    TableDICOMPrinters m_printers;
};

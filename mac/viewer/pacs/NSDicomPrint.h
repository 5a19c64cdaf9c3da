// The modal DICOM print window: the printer (from the printer list, with its echo and the printer setup
// behind Configure), the overlays burnt into the images, the frames to print (the current one, all, or
// a range with a step), and the film session and film box settings, which Print stores in the user
// defaults. After a run that ended with 1 the command reads the frame range, the colour mode, the
// chosen printer and the print settings from it.
#pragma once

#include "CStringA.h"
#include "DicomNetSettings.h"
#include "MCNGetPrintData.h"
#include "MacTypes.h"
#include "NSWindowController.h"
#include "TableDICOMPrinters.h"

#include <cstdint>
#include <vector>

class CDicomSeries;
class NSComboBox;
class NSStepper;
class NSTextField;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class NSDicomPrint : public NSWindowController
{
  public:
    NSDicomPrint();

    NSModalResponse runModal();

    // The series to print (not owned); before the window loads.
    void setSeries(CDicomSeries* series) { pSeries = series; }
    // The printers.bcfg reader the printer setup uses.
    static void initializePrinterList(std::vector<_SERVERLIST>& printers)
    {
        TableDICOMPrinters::initializePrinterList(printers);
    }
    void initializePrinterControls();
    void initializeControls();

    void buttonEcho();
    void buttonConfigure();
    void radioCurrentImage();
    void radioAllImages();
    void radioImageRange();
    void comboFrom();
    void comboTo();
    void comboInterval();
    void buttonSelectAll();
    void buttonDeselectAll();
    void stepperNumberOfCopies();
    void buttonPrint();
    void buttonCancel();

    // Images per film of a display format choice, and the films the frames fill.
    static int imagesPerPage(int displayFormat);
    // Frames a range prints: from, from + step, ... up to to; 0 when to lies before from or the step is 0.
    static uint64_t framesInRange(uint64_t from, uint64_t to, uint64_t step);

    // What the command reads after a run that ended with 1.
    uint64_t nFrom = 0, nTo = 0, nInterval = 0;
    int nMode = 0;
    CStringA strCalledAETitle, strHost;
    uint32_t nPort = 0;
    MCNGetPrintData dtPrint;
    uint64_t nFrameCount = 0;

    NSComboBox* comboDicomPrinters() const;
    NSComboBox* settingsCombo(const char* name) const;
    QPushButton* buttonEchoControl() const;
    QPushButton* buttonPrintControl() const;
    NSStepper* stepper() const;
    NSTextField* textFieldNumberOfCopies() const;
    NSTextField* textFieldConfigurationInformation() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowFrameChoice(int radio);
    void SetRangeLabelsColour(double grey);

    CDicomSeries* pSeries = nullptr;
    std::vector<_SERVERLIST> vcPrinterList;
    std::vector<_PRINTER_INFO> arPrinterInfo;
    NSModalResponse closeCode = 0;
};

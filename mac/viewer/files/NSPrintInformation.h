// The paper print options window: what to print (the current series, study or patient; all images,
// the current one or a range), how many images go on a page, whether the company and patient block
// is printed, and the company block's five lines. OK stores the choices in the user defaults, where
// the print view reads them back.
#pragma once

#include "NSWindowController.h"
#include "PaperPrintDefaults.h"

class CDicomSeries;
class NSComboBox;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

class NSPrintInformation : public NSWindowController
{
  public:
    explicit NSPrintInformation(NSString nibName = QStringLiteral("NSPrintInformation"));

    // Before the window first shows: the range starts as the whole series.
    void setSeries(CDicomSeries* series);
    NSInteger getPrintType() const { return nPrintType; }
    NSInteger getImageFrom() const { return nImageFrom; }
    NSInteger getImageTo() const { return nImageTo; }
    // Runs the window modally; 1 after OK.
    NSModalResponse runModal();

    void checkPrintCompanyAndPatientInfo();
    void radioPrintCurrentSeries();
    void radioPrintCurrentStudy();
    void radioPrintCurrentPatient();
    void comboImagesPerPage();
    void radioAllImages();
    void radioCurrentImage();
    void radioFromTo();
    void comboFrom();
    void comboTo();
    void buttonOK();
    void buttonCancel();

    QLineEdit* textFieldCompanyName() const;
    QLineEdit* textFieldAddress() const;
    QLineEdit* textFieldPhone() const;
    QLineEdit* textFieldWeb() const;
    QLineEdit* textFieldEmail() const;
    QCheckBox* checkBoxPrintCompanyInfo() const;
    NSComboBox* comboImagesPerPageBox() const;
    QAbstractButton* radioButton(const char* name) const;
    NSComboBox* comboPrintImageFrom() const;
    NSComboBox* comboPrintImageTo() const;
    QLabel* textFieldTo() const;

    NSModalResponse closeCode = 0;
    bool bPrintCompanyInfo = true;
    NSInteger nPrintType = 0;
    NSInteger nImagesPerPage = 0;
    NSInteger nImagesToPrint = 0;
    PaperPrintDefaults::CompanyInfo companyInfo;
    CDicomSeries* pSeries = nullptr;
    NSInteger nImageFrom = 0;
    NSInteger nImageTo = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // Scope radios: the chosen one on, the others off; image choices as the series scope allows.
    void ShowScope(NSInteger scope);
    void ShowImageChoice(NSInteger choice);
};

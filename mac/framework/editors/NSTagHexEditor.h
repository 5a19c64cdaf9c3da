// The panel that edits a value of raw bytes byte by byte: the grid with editing on, the readouts, the
// cursor byte set from two hex digits or one character, zero bytes added, bytes deleted, the value
// restored as it came in, loaded from or exported to a file. The buffer is the caller's C-heap block:
// the panel grows, shrinks or replaces it, and after the run getData and getDataSize hand it back.
#pragma once

#include "NSDicomHeaderHEXViewer.h"

#include "CStringA.h"
#include "NSNotification.h"

class NSTextField;
class QPushButton;

class NSTagHexEditor : public NSDicomHeaderHEXViewer, public NSTextFieldDelegate
{
  public:
    explicit NSTagHexEditor(NSString nibName = QStringLiteral("NSTagHexEditor"));

    // The header viewer's, then the description "File Contents".
    void initialize() override;
    void setDescription(CStringA description);
    const NSString& getDescription() const { return theDescription; }
    // The base's, then the readouts and the Delete and Export buttons.
    void setData_ofSize(unsigned char* data, uint64_t size);

    void hexValueChanged() override;
    void onButtonAddBytes();
    void onButtonDeleteData();
    void onButtonReload();
    void onButtonCalculator();
    void onButtonLoadFromFile();
    void onButtonExportToFile();
    // Typing in the hex or the character field.
    void controlTextDidChange(const NSNotification& notification) override;
    void onButtonSetHEXValue();
    void onButtonSetASCIIValue();
    void onButtonCancel();
    void onButtonOK() override;

    QWidget* tagDescription() const;
    QPushButton* buttonDeleteData() const;
    QPushButton* buttonExportToFile() const;
    NSTextField* textFieldHEXValue() const;
    NSTextField* textFieldASCIIValue() const;
    QPushButton* buttonSetHEXValue() const;
    QPushButton* buttonSetASCIIValue() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    // The help button's anchor; a subclass with a page of its own overrides it.
    NSString helpAnchor() const override { return QStringLiteral("utilities_dicom_file_editor"); }
    // After the buffer changed: the grid shows it (no saved copy), readouts, fields, size and buttons.
    void ShowChangedData();
    void EnableDataButtons();
    // Both fields and the set buttons from the cursor byte.
    void FillFieldsFromCursor();
    // The grid's current buffer back into the panel after it reallocated or released it.
    void TakeGridData();

    NSString theDescription = QStringLiteral("File Contents");
};

// Asks how many zero bytes to add.
class NSAddBytes : public NSWindowController
{
  public:
    explicit NSAddBytes(NSString nibName = QStringLiteral("NSAddBytes"));
    // The number typed, 0 when it is 0 or below (or not a number).
    long long getNumberOfBytes() const;
    NSModalResponse runModal();
    void onButtonCancel();
    void onButtonOK();
    NSTextField* textFieldNumberOfBytes() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSModalResponse closeCode = 0;
};

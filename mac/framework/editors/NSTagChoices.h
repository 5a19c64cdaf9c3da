// The AT panel and the panels that offer a choice instead of free text: modality, patient's sex and
// the length form of a new sequence. Their decisions live in TagNumberList.
#pragma once

#include "NSTagChoicePanel.h"
#include "NSWindowController.h"

#include <cstdint>

class CDicomTag;

// Edits the group and element of an AT value as two hexadecimal fields.
class NSTagAT : public NSWindowController
{
  public:
    explicit NSTagAT(NSString nibName = QStringLiteral("NSTagAT"));
    void setDICOMTag(const CDicomTag* tag) { theTag = tag; }
    std::uint16_t valueGroup() const { return arValue[0]; }
    std::uint16_t valueElement() const { return arValue[1]; }
    NSModalResponse runModal();

    // Both fields empty: OK with the loaded pair. One empty, or not beginning with a hexadecimal number:
    // a prompt, and the panel stays open. Otherwise the low 16 bits of each number.
    void onButtonOK();
    void onButtonCancel();

    static NSString helpText();

    long closeCode = 0;
    const CDicomTag* theTag = nullptr;
    NSString theDescription;
    std::uint16_t arValue[2] = {0, 0};

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};

// Chooses a modality code from the modality table; entry i is row i, entry 0 the empty code.
class NSTagModality : public NSTagChoicePanel
{
  public:
    explicit NSTagModality(NSString nibName = QStringLiteral("NSTagModality"));
    void setSelection(long index) { nSelection = index; }
    void onComboSelectionChanged() override;

  protected:
    void windowDidLoad() override;
};

// Chooses the patient's sex: not defined, Male, Female, Other.
class NSTagSex : public NSTagChoicePanel
{
  public:
    explicit NSTagSex(NSString nibName = QStringLiteral("NSTagSex"));
    // Also shown at once when the window is loaded.
    void setSelection(long index);
    void onComboSelectionChanged() override;

  protected:
    void windowDidLoad() override;

  private:
    void ShowText(long index);
};

// Asks whether a new sequence is written with an explicit or an undefined length. Always answered:
// closing the window counts as OK.
class NSSQSizeType : public NSWindowController
{
  public:
    explicit NSSQSizeType(NSString nibName = QStringLiteral("NSSQSizeType"));
    bool explicitSize() const { return selectedRadio == 0; }
    NSModalResponse runModal();

    void onRadioExplicitSize();
    void onRadioUndefinedSize();
    void onButtonHelp();
    void onButtonOK();
    void adjustRadioButtons();

    long closeCode = 1;
    unsigned long long selectedRadio = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};

// The editors' question before inserting a sequence element: true for explicit length.
bool explicitSQSize();

// The modal window where the user edits, per modality, the thirteen lines of text drawn on every image
// of that modality. Edits change the lists in memory at once, for every modality visited; OK stores
// all twelve lists, Cancel (or the close box) and Load Defaults read the stored ones back.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"
#include "TableDefaultAnnotations.h"

class NSDefaultAnnotations : public NSWindowController
{
  public:
    explicit NSDefaultAnnotations(NSString nibName = QStringLiteral("NSDefaultAnnotations"));
    ~NSDefaultAnnotations() override;

    NSModalResponse runModal();

    void onButtonMoveFirst();
    void onButtonMoveUp();
    void onButtonMoveDown();
    void onButtonMoveLast();
    void modalityChanged();
    void tableSelectionChanged();
    void buttonClear();
    // The dictionary browser chooses the element of the selected row.
    void buttonTagList();
    void buttonLoadDefaults();
    void buttonOK();
    void buttonCancel();
    void buttonHelp();
    void enableButtons();

    TableDefaultAnnotations& tableDefaultAnnotations() { return m_table; }

    long long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TableDefaultAnnotations m_table;
};

// The modal window in which the user chooses the tile grid of the frames view or of the series view:
// one of sixteen preset grids or rows and columns of their own. Each choice is shown in the view at
// once; OK stores it, Cancel goes back to the stored choice.
#pragma once

#include "NSWindowController.h"

#include <array>
#include <cstdint>

class NSViewFrames;

class NSTilesLayout : public NSWindowController
{
  public:
    // The rows and columns of the sixteen presets, in the order of their buttons.
    static constexpr std::array<std::array<unsigned, 2>, 16> kPresets{{{1, 1}, {1, 2}, {2, 1}, {2, 2},
                                                                       {1, 3}, {2, 3}, {3, 1}, {3, 2},
                                                                       {3, 3}, {1, 4}, {2, 4}, {3, 4},
                                                                       {4, 1}, {4, 2}, {4, 3}, {4, 4}}};
    // The names of the sixteen preset radio buttons, presets 0 to 15.
    static const std::array<const char*, 16> kButtonNames;

    // The view the window works on: the frames view or the series view the shell passes.
    explicit NSTilesLayout(NSViewFrames* view, NSString nibName = QStringLiteral("NSTilesLayout"));

    // Loads the state from the view and its stored keys, before the window is shown.
    void initWithView(bool frameView);
    // Runs the window modally: 1 after OK, 0 otherwise.
    NSModalResponse runModal();

    // Applies the current choice to the view and fits every tile.
    void UpdateLayout();
    void buttonOK();
    void buttonCancel();
    // A preset's radio button (0 to 15): the user grid is switched off and the preset applied.
    void onBnClickedRadio(unsigned preset);
    void onBnClickedUserDefined();
    void onStepperRow();
    void onStepperColumn();

    long long closeCode = 0;
    unsigned m_nUserRows = 0;
    unsigned m_nUserColumns = 0;
    unsigned m_nRows = 0;
    unsigned m_nColumns = 0;
    uint8_t m_bUserDefined = 0;
    unsigned m_nLayout = 0;
    // The view showed another grid than the stored one when the window opened.
    bool m_bNoChangeView = false;
    uint8_t m_bFrameView = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The stored choice of the view's keys; Cancel reads it with its own fallbacks for missing values.
    void ReadStoredChoice(bool cancelFallbacks);
    NSString Key(const char* name) const;
    void ShowChoice();

    NSViewFrames* m_pView = nullptr;
};

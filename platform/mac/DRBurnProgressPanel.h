// The burn progress panel: starts a burn and shows how far it is and how it ended, in a window of its
// own that stays open while the program goes on; the burn runs on a worker thread.
#pragma once

#include "DRBurn.h"
#include "DRTrack.h"
#include "MacTypes.h"

#include <memory>
#include <vector>

class QWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class DRBurnProgressPanel
{
  public:
    // The one panel of the application, made on first use.
    static DRBurnProgressPanel& progressPanel();
    ~DRBurnProgressPanel();

    // Starts the burn of the layout on the burn's drive, shows the panel and returns at once.
    void beginProgressPanelForBurn_layout(const DRBurn& burn, const DRTrack& layout);

    // The burn the panel follows (the latest started); null before the first.
    CDiscBurn* currentBurn() const { return m_burns.empty() ? nullptr : m_burns.back().get(); }
    // Brings the panel up to date with the burn at once (the panel does it by itself every tenth of
    // a second); the text shown ("status"), and the bar.
    void refresh();
    NSString statusText() const;
    QWidget* window();

  private:
    DRBurnProgressPanel() = default;
    void Build();

    std::unique_ptr<QWidget> m_window;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_button = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<std::unique_ptr<CDiscBurn>> m_burns;
};

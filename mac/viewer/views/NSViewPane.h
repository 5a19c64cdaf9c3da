// The thumbnail pane inside its scroll view: one entry per open series. For now it counts the series it
// was last rebuilt with.
#pragma once

#include <QScrollArea>
#include <QWidget>

using NSScrollView = QScrollArea;

class NSViewPane : public QWidget
{
  public:
    explicit NSViewPane(QWidget* parent = nullptr) : QWidget(parent) {}

    // Rebuilds the strip for the document's series inside the scroll view.
    void updateContents(NSScrollView* scrollView);
    unsigned long shownSeriesCount() const { return m_nShownSeries; }

  private:
    unsigned long m_nShownSeries = 0;
};

// The rows of the frame visibility table: every frame of a series in display order, hidden ones
// included, with its row number, the number it had when the frame list was built, and its visibility.
#pragma once

#include "NSTableView.h"

class CDicomSeries;

class TableShowHideFrames : public NSTableViewDataSource
{
  public:
    // The series is borrowed.
    void setSeries(CDicomSeries* series) { pSeries = series; }
    CDicomSeries* series() const { return pSeries; }

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "#" the row, "Frame" the frame's first number, "Status" "Visible" or "Hidden"; empty otherwise.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

  private:
    CDicomSeries* pSeries = nullptr;
};

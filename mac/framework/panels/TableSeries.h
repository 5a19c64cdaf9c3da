// The table of the series of one study node of a DICOMDIR tree: a row number and a label per series.
#pragma once

#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <memory>

class CDicomDir;
class CDicomDirSeries;
class NSStudyNode;

class TableSeries : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Neither the node's directory nor its records are owned; the caller reloads its table.
    void setStudyNode_ofDICOMDIR(std::shared_ptr<NSStudyNode> node, CDicomDir* dir);
    const std::shared_ptr<NSStudyNode>& getStudyNode() const { return studyNode; }

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // "#": the row number; "Series": the series' label; nothing for other identifiers.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

  private:
    CDicomDirSeries* SeriesAt(NSInteger row) const;

    std::shared_ptr<NSStudyNode> studyNode;
    CDicomDir* pDicomdir = nullptr;
};

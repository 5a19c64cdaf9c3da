// The file search window: lists the DICOM files under a folder whose patient name, patient ID,
// performing physician and study ID match patterns with wildcards and whose study date lies in a range.
#pragma once

#include "SearchWindow.h"

class NSSearchForFiles : public SearchWindow
{
  public:
    explicit NSSearchForFiles(NSString nibName = QStringLiteral("NSSearchForFiles"));

    // The six fields as typed.
    SearchCriteria criteria() const;
    SearchResults scanFolder() override;
};

// One DICOM file a file or tag search found: the patient, study date, modality and frame count shown
// for it, the value of the searched element and the file's full path.
#pragma once

#include "MacTypes.h"
#include "NSObject.h"

class NSSearchResult : public NSObject
{
  public:
    // Every text starts empty, not absent.
    NSString patientName = QStringLiteral("");
    NSString patientID = QStringLiteral("");
    NSString studyDate = QStringLiteral("");
    NSString modality = QStringLiteral("");
    NSInteger frames = 0;
    NSString tagValue = QStringLiteral("");
    NSString pathFile = QStringLiteral("");
};

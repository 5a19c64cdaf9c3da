// What the folder makers need of an open series: its data sets in frame order. The series model lives
// above the database, so it hands itself over through this one method.
#pragma once

class CDicomFile;

class IDicomSeriesFiles
{
  public:
    virtual ~IDicomSeriesFiles() = default;
    // The n-th distinct data set of the series; null past the end.
    virtual CDicomFile* GetDicomFile(unsigned long index) = 0;
};

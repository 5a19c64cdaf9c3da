// What the directory keeper needs to know of the series a front end has open: which media
// directory tree each came from. The series model implements it.
#pragma once

class CDicomDir;

class COpenSeriesRegistry
{
  public:
    virtual ~COpenSeriesRegistry() = default;
    virtual unsigned long GetOpenSeriesCount() const = 0;
    // The tree open series i was made from, or null when it has none.
    virtual CDicomDir* GetDicomDir(unsigned long i) const = 0;
};

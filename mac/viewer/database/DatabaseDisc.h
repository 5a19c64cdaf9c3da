// Patient discs of series stored in the local database: the stored files, compressed or as they are,
// staged with the disc viewer's files and burnt (the disc staging of the file commands).
#pragma once

#include "MacTypes.h"
#include "NSDBSeries.h"

#include <functional>
#include <vector>

// Warns "There is no CD/DVD drive\nor the drive is empty" when no burner is found; otherwise, for a
// list that is not empty, the behaviour panel, the staging of every series ("Data/Series%04ld/"
// with "File%04lu.dcm" in image order), the burn setup and the burn. `addPathToRemove` receives the
// disc folder once its burn has started.
void WriteDatabaseSeriesToDisc(const std::vector<NSDBSeries>& series,
                               std::function<void(const NSString&)> addPathToRemove);

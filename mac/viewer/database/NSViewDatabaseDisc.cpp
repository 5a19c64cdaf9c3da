// The database window's disc command: the listed series of the selected studies, in row order.
#include "DatabaseDisc.h"
#include "NSViewDatabase.h"

void NSViewDatabase::onButtonCreateCD()
{
    createDiscOfSeries(gatherSelectedSeries());
}

void NSViewDatabase::createDiscOfSeries(const std::vector<NSDBSeries>& series)
{
    WriteDatabaseSeriesToDisc(series, removeAtQuit());
}

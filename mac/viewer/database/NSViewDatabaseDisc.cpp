// The database window's disc command: the listed series of the selected studies, in row order.
#include "DatabaseDisc.h"
#include "NSViewDatabase.h"

void NSViewDatabase::onButtonCreateCD()
{
    std::vector<NSDBSeries> series;
    for (const NSUInteger row : selectedRowIndexes())
        if (row < vcResultsStudy.size())
            for (const NSDBSeries& s : vcResultsStudy[row].series)
                series.push_back(s);
    NSViewDatabaseDelegate* delegate = m_delegate;
    WriteDatabaseSeriesToDisc(series,
                              [delegate](const NSString& path)
                              {
                                  if (delegate) delegate->addPathToRemove(path);
                              });
}

// The page's text exports and PDF attachment, over the study table's own copy of the studies found.
#include "DatabaseResults.h"
#include "NSViewDatabase.h"

void NSViewDatabase::onButtonExportSearchResults()
{
    ExportStudyResultsToCSV(m_table.results(), selectedRowIndexes(), m_view ? m_view->window() : nullptr);
}

void NSViewDatabase::exportToXLSFile()
{
    ExportStudyResultsToXLS(m_table.results(), selectedRowIndexes());
}

void NSViewDatabase::attachPDFToStudy()
{
    AttachPDFToStudies(m_table.results(), selectedRowIndexes(), [this] { fillList(); });
}

bool NSViewDatabase::findSeriesOfStudy(NSDBStudy* study)
{
    return FindSeriesOfStudy(study);
}

bool NSViewDatabase::getFileNames_ofSeries(std::vector<CStringA>& names, long long seriesKey)
{
    return GetFileNamesOfSeries(names, seriesKey);
}

/*
 * Turns six text fields into search criteria and hands them to SearchForFiles through the base
 * window's scanWith, which supplies the folder, the subfolder choice and the hooks.
 */
#include "NSSearchForFiles.h"

#include "NSTextField.h"

NSSearchForFiles::NSSearchForFiles(NSString nibName)
    : SearchWindow(std::move(nibName), std::make_unique<TableSearchForFiles>(),
                   QStringLiteral("file_search_for_files"))
{
}

SearchCriteria NSSearchForFiles::criteria() const
{
    const auto text = [this](const char* name)
    {
        // A field missing from the window counts as empty text.
        const auto* field = outlet<NSTextField>(name);
        return field ? field->stringValue() : NSString();
    };
    SearchCriteria c;
    c.patientName = text("textFieldPatientName");
    c.patientID = text("textFieldPatientID");
    c.physicianName = text("textFieldPhysicianName");
    c.studyID = text("textFieldStudyID");
    c.studyDateFrom = text("textFieldStudyDate");
    c.studyDateTo = text("textFieldStudyDateTo");
    return c;
}

SearchResults NSSearchForFiles::scanFolder()
{
    // Read once before the scan, so later typing does not change what is searched for.
    const SearchCriteria c = criteria();
    SearchResults found = scanWith([&](const NSString& folder, bool subfolders, const SearchHooks& hooks)
                                   { return SearchForFiles(folder, subfolders, c, hooks); },
                                   true);
    // The result text is emptied after the scan, whatever was found.
    setResultText(QString());
    return found;
}

// The HTML page both viewers write for one data set's header: the head and heading, the patient, study
// ID and study date lines, a table row per top-level element, and the frame pictures. Callers pass text
// that is HTML already (escaped, or numeric references); the page adds only its markup.
#pragma once

#include <string>

class HtmlHeaderPage
{
  public:
    // From "<html>" through the table's title row; name is the page's title and heading.
    static std::string Opening(const std::string& name, const std::string& patientName,
                               const std::string& studyID, const std::string& studyDate);
    // One element's row: tag, description, VR, length, value. Rows alternate their background, row 0 first.
    static std::string Row(unsigned long row, const std::string (&cells)[5]);
    // After the last row, before the pictures.
    static std::string TableEnd();
    // One picture; src is ready for the attribute.
    static std::string Picture(const std::string& src);
    static std::string Closing();
};

#include "HtmlHeaderPage.h"

std::string HtmlHeaderPage::Opening(const std::string& name, const std::string& patientName,
                                    const std::string& studyID, const std::string& studyDate)
{
    std::string page = "<html>\n<head>\n<title>" + name + "</title>\n";
    page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n";
    page += "<style type=\"text/css\">\n<!--\n\ntable{\n\tfont-family : Verdana;\n\tfont-weight : normal;\n\t"
            "text-decoration : none;\n\tfont-size:9pt;\n}\n-->\n</style>\n";
    page += "</head>\n";
    page += "\n<body bgcolor=\"#dedeff\">";
    page += "\n<hr><h2><font face=\"Verdana\">File: " + name + "</font></h2>";
    page += "<font face=\"Verdana\" size=\"+1\">";
    page += "Patient Name: " + patientName + "<br>\n";
    page += "Study ID: " + studyID + "<br>\n";
    page += "Study Date: " + studyDate + "<br>\n";
    page += "</font>";
    page += "\n<hr><br><br>";
    page +=
        "\n<table width=\"50%\" border=\"1\" bordercolor=\"#666666\" cellpadding=\"5\" cellspacing=\"0\">";
    page += "\n<tbody>";
    page += "\n<tr bgcolor=\"#96aeff\">";
    for (const char* title :
         {"<b>Group, Element</b>", "<b>Tag Description</b>", "<b>VR</b>", "<b>Length</b>", "<b>Value</b>"})
        page += std::string("\n<td align=\"center\">") + title + "</td>";
    page += "\n</tr>";
    return page;
}

std::string HtmlHeaderPage::Row(unsigned long row, const std::string (&cells)[5])
{
    std::string text = row % 2 == 0 ? "\n<tr bgcolor=\"#e8e8e8\">" : "\n<tr bgcolor=\"#c8ffd2\">";
    for (const std::string& cell : cells)
        text += "\n<td>" + cell + "</td>";
    return text + "\n</tr>";
}

std::string HtmlHeaderPage::TableEnd()
{
    return "\n</tbody>\n</table>\n<br><br>";
}

std::string HtmlHeaderPage::Picture(const std::string& src)
{
    return "<img alt=\"\" src=\"" + src + "\">\n&nbsp &nbsp";
}

std::string HtmlHeaderPage::Closing()
{
    return "\n<br><br><hr><br><br>\n</body>\n</html>";
}

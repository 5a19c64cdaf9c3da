#include "MakeValidFileName.h"

std::string MakeValidFileName(std::string_view strText)
{
    std::string strName(strText);
    for (char& c : strName)
        if (std::string_view("^\\/:<>*\"?|").find(c) != std::string_view::npos)
            c = ' ';
    const auto bSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    size_t nStart = 0, nEnd = strName.size();
    while (nStart < nEnd && bSpace(strName[nStart]))
        ++nStart;
    while (nEnd > nStart && bSpace(strName[nEnd - 1]))
        --nEnd;
    strName = strName.substr(nStart, nEnd - nStart);
    // "." and ".." name the folder itself or its parent, never a file or folder of their own.
    if (strName == "." || strName == "..") strName.clear();
    return strName;
}

// Helpers of the header viewer GUI tests: fixture data sets, list cells and colours.
#pragma once

#include "CDicomHeader.h"
#include "HeaderTestFiles.h"
#include "MCHeaderList.h"

#include <QTreeWidget>
#include <memory>

inline std::unique_ptr<CDicomHeader> LoadFixture(const std::string& path)
{
    auto h = std::make_unique<CDicomHeader>();
    EXPECT_TRUE(h->ReadFile(CStringA(path.c_str()), true)) << path;
    return h;
}

inline std::string Cell(const CListCtrl& list, int row, int column)
{
    return list.GetItemText(row, column).ToUtf8();
}

// The row of a group and element, or -1.
inline int RowOf(const CListCtrl& list, unsigned group, unsigned element)
{
    char g[8], e[8];
    std::snprintf(g, sizeof g, "%04X", group);
    std::snprintf(e, sizeof e, "%04X", element);
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (Cell(list, i, 0) == g && Cell(list, i, 1) == e) return i;
    return -1;
}

inline QTreeWidgetItem* TreeItem(const CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    return tree ? tree->topLevelItem(row) : nullptr;
}

// Selects the row as a click would, focus included.
inline void Choose(MCHeaderList& list, int row)
{
    list.SelectRow(row);
}

inline std::string Unpadded(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

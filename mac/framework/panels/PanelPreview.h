// What the panels that list frames or series beside a preview share: the table shown from its first
// row, the rows chosen in it, and the picture fitted into the preview.
#pragma once

#include <functional>
#include <vector>

class CDicomFile;
class CStringA;
class NSImage;
class NSTableView;
class NSTableViewDataSource;
class QLabel;

// The table asks the source, tells the action of every change of its selection, and starts with row 0
// chosen (the action runs for it when the source has rows).
void ShowTableFromFirstRow(NSTableView* table, NSTableViewDataSource* source,
                           std::function<void()> selectionChanged);
// The rows chosen in the table, in ascending order; none without a table.
std::vector<unsigned long> SelectedTableRows(const NSTableView* table);
// The picture scaled into the view with its proportions kept; the view is cleared without a valid
// picture.
void ShowFittedPicture(QLabel* view, const NSImage* picture);

// The whole file parsed from its bytes for a picture: plain bytes as they are, a password container
// opened with the password (the decrypted copy wiped and freed). Null when it cannot be read or
// decrypted, or when it holds too few elements to be an image file; the caller owns the file.
CDicomFile* ReadFileForPicture(const CStringA& path, const CStringA& password);

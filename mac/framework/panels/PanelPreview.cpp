/*
 * Shared steps for panels with a list beside a picture: filling the table, reading its selection,
 * fitting the picture and parsing a file for it.
 */
#include "PanelPreview.h"

#include "CDicomFile.h"
#include "NSImage.h"
#include "NSTableView.h"
#include "PasswordContainer.h"
#include "Utility.h"

#include <QLabel>
#include <QPixmap>
#include <cstdlib>
#include <memory>

namespace
{
// A parsed file worth showing has more than the few elements any buffer of junk yields.
constexpr unsigned long kFewestElements = 8;

CDicomFile* ParseBuffer(unsigned char* data, unsigned long size)
{
    auto file = std::make_unique<CDicomFile>(data, size, false);
    // With 7 elements the result is null and the unique_ptr deletes the file; with 8 it is
    // released to the caller.
    return file->GetTagCount() >= kFewestElements ? file.release() : nullptr;
}
} // namespace

void ShowTableFromFirstRow(NSTableView* table, NSTableViewDataSource* source,
                           std::function<void()> selectionChanged)
{
    if (!table) return;
    // The order matters: the action is in place and the rows are loaded before row 0 is selected,
    // so that first selection already reaches the action.
    table->setDataSource(source);
    table->setSelectionDidChangeAction(std::move(selectionChanged));
    table->reloadData();
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

std::vector<unsigned long> SelectedTableRows(const NSTableView* table)
{
    std::vector<unsigned long> rows;
    if (table)
        for (NSUInteger r : table->selectedRowIndexes())
            rows.push_back((unsigned long)r);
    return rows;
}

void ShowFittedPicture(QLabel* view, const NSImage* picture)
{
    if (!view) return;
    if (picture && picture->isValid())
        view->setPixmap(QPixmap::fromImage(picture->CGImage())
                            .scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        view->clear();
}

CDicomFile* ReadFileForPicture(const CStringA& path, const CStringA& password)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (path.IsEmpty() || !ReadBinaryFile(path.GetString(), data, size) || !data) return nullptr;
    CDicomFile* file = nullptr;
    // A container without a password is not parsed at all, so file stays null.
    if (!IsPasswordContainer(data, size))
        file = ParseBuffer(data, size);
    else if (!password.IsEmpty())
    {
        unsigned char* plain = nullptr;
        unsigned long plainSize = 0;
        if (DecryptFile(data, size, password.GetString(), plain, plainSize) && plain)
            file = ParseBuffer(plain, plainSize);
        // Runs after a failed decryption too, when plain may still be null.
        FreeDecryptedBuffer(plain, plainSize);
    }
    // Both buffers are gone by the time the caller gets the file, so it must not be made to depend
    // on them.
    free(data);
    return file;
}

/*
 * Shows a block of bytes in a hex grid with a type inspector beside it: read-only for the value of
 * a tag, editable for a file. The dialog owns the block, m_pBuffer, and the grid works on the same
 * memory, so a new block is put in through ReplaceBuffer. Edits save the old bytes with PushUndo
 * before they change anything; typed bytes get there through the grid's m_fnBeforeEdit. LoadFile
 * starts afresh: it drops the undo steps and renews the copy that Reload brings back. OnOK writes
 * the block to the open file through SaveFile and closes only when that succeeds.
 */
#include "MCDlgHexEditor.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CFileDialog.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "HexInspector.h"
#include "MCDlgAddBytes.h"
#include "MCHeaderList.h"
#include "QtConvert.h"
#include "TagValueCopy.h"
#include "Utility.h"
#include "WinServices.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kFileComboId = 3055;
// Every file the editor opened, newest last, one path a line.
constexpr const char16_t* kRecentFilesEntry = u"File HEX Editor Files";

std::vector<CString> RecentFiles()
{
    std::vector<CString> files;
    const QString stored = ToQString(AfxGetApp()->GetProfileString(u"Settings", kRecentFilesEntry, u""));
    // Empty parts are skipped, so an unset entry gives an empty list and not one blank path.
    for (const QString& line : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files.push_back(FromQString(line));
    return files;
}

void RememberFile(const CString& path)
{
    std::vector<CString> files = RecentFiles();
    // A path already listed keeps its place; opening it again does not move it to the end.
    if (std::find(files.begin(), files.end(), path) != files.end()) return;
    files.push_back(path);
    QStringList lines;
    for (const CString& file : files)
        lines << ToQString(file);
    AfxGetApp()->WriteProfileString(u"Settings", kRecentFilesEntry,
                                    FromQString(lines.join(QLatin1Char('\n'))));
}

int ShowError(CWnd* owner, const char16_t* text)
{
    return CWinServices::MessageBoxes().Show(owner, DialogText::Load(text), g_strAppTitle,
                                             MB_OK | MB_ICONERROR);
}

bool HasDicomMark(const unsigned char* data, uint64_t size)
{
    // The 128 bytes of preamble and the 4 of the mark make 132 the smallest size at which bytes
    // 128 to 131 can be compared.
    return data && size >= 132 && std::memcmp(data + 128, "DICM", 4) == 0;
}

// Why bytes that were a DICOM file no longer are one (empty when they still read, or never did): the
// "DICM" mark moved (a preamble byte added or deleted), or the header reader refuses them.
CString WhyNoLongerDicom(const unsigned char* before, uint64_t beforeSize, unsigned char* after,
                         uint64_t afterSize)
{
    if (!HasDicomMark(before, beforeSize)) return CString();
    if (!HasDicomMark(after, afterSize))
        return DialogText::Load(u"the \"DICM\" mark is no longer at byte 128");
    // The memory stream lets the header reader work on the edited bytes before anything reaches
    // the disk.
    FILE* file = fmemopen(after, size_t(afterSize), "rb");
    if (!file) return CString();
    CDicomHeader header;
    const bool read = header.ReadHeader(file, true);
    std::fclose(file);
    if (read) return CString();
    const CStringA problem = header.GetReadProblem();
    return problem.IsEmpty() ? DialogText::Load(u"its header cannot be read")
                             : CString::FromUtf8(problem.GetString());
}

// Writes the whole block from offset 0. A single pwrite may take fewer bytes than asked, so the
// loop goes on from `done`, with at most 1 GiB a call; a block of 2.5 GiB needs at least three.
// The explicit offset ignores the descriptor's own position, which lets WriteInPlace write the new
// bytes and then the old ones through the same descriptor.
bool WriteAll(int fd, const unsigned char* data, uint64_t size)
{
    for (uint64_t done = 0; done < size;)
    {
        const ssize_t n =
            ::pwrite(fd, data + done, size_t(std::min<uint64_t>(size - done, 1u << 30)), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too, otherwise the loop might never end.
        if (n <= 0) return false;
        done += uint64_t(n);
    }
    return true;
}

// Writes the bytes into the file itself, so that every hard link to it sees them: a new file renamed
// into place would leave the other names on the old bytes. The old bytes are copied beside the file
// first and written back when the write fails; the copy goes once the file is whole. False with errno
// set when the file was not written (then it holds its old bytes, or the copy named in `backup` does).
bool WriteInPlace(const std::string& path, const unsigned char* data, uint64_t size, std::string& backup)
{
    unsigned char* old = nullptr;
    unsigned long oldSize = 0;
    if (!ReadBinaryFile(path.c_str(), old, oldSize)) return false;
    backup = path + ".hexedit-XXXXXX";
    // mkstemp replaces the six X's in the buffer it is given, so it needs a writable,
    // null-terminated copy of the name.
    std::vector<char> name(backup.begin(), backup.end());
    name.push_back('\0');
    const int copy = mkstemp(name.data());
    if (copy < 0)
    {
        // errno is kept aside because the clean-up calls may change it, and the caller shows it as
        // the reason.
        const int reason = errno;
        std::free(old);
        backup.clear();
        errno = reason;
        return false;
    }
    backup = name.data();
    // The copy is forced to disk before the file itself is touched; from then on the old bytes
    // exist in one place or the other.
    const bool copied = WriteAll(copy, old, oldSize) && ::fsync(copy) == 0;
    int reason = errno;
    ::close(copy);
    if (!copied)
    {
        unlink(backup.c_str());
        backup.clear();
        std::free(old);
        errno = reason;
        return false;
    }
    // Opened without O_TRUNC, so the old bytes are not thrown away before the new ones are
    // written. The ftruncate afterwards cuts what is left over: with 1000 old and 900 new bytes,
    // the write covers 0 to 899 and the cut removes the last 100.
    const int fd = ::open(path.c_str(), O_WRONLY);
    bool written =
        fd >= 0 && WriteAll(fd, data, size) && ::ftruncate(fd, off_t(size)) == 0 && ::fsync(fd) == 0;
    reason = errno;
    if (fd >= 0 && !written)
        // The old bytes go back; the copy stays only when even that fails.
        if (WriteAll(fd, old, oldSize) && ::ftruncate(fd, off_t(oldSize)) == 0 && ::fsync(fd) == 0)
        {
            unlink(backup.c_str());
            backup.clear();
        }
    // An error reported only at close turns a good write into a failed one; the old bytes are not
    // put back then, so the copy stays and its name is returned in `backup`.
    if (fd >= 0 && ::close(fd) != 0 && written)
    {
        reason = errno;
        written = false;
    }
    // With a negative descriptor the file was never opened and still holds its old bytes, so the
    // copy is not needed in that case either.
    if (written || fd < 0)
    {
        unlink(backup.c_str());
        backup.clear();
    }
    std::free(old);
    errno = reason;
    return written;
}

// Gives a control's place in the dialog's client coordinates, the ones MoveWindow expects for a
// child.
CRect ItemRect(CWnd& dialog, int id)
{
    CRect r;
    if (CWnd* item = dialog.GetDlgItem(id))
    {
        item->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
    }
    return r;
}
} // namespace

MCDlgHexEditor::MCDlgHexEditor(int helpContext, CWnd* parent, int mode)
    : MCDialogEx(4428, parent, true), m_nHelpContext(helpContext), m_nMode(mode)
{
    MapCommand(3383, [this]() { OnExportToFile(); });
    MapCommand(3360, [this]() { OnCopySelected(); });
    MapCommand(3367, [this]() { OnCalculator(); });
    MapCommand(3361, [this]() { OnHelp(); });
    MapCommand(3369, [this]() { OnAddBytes(); });
    MapCommand(3364, [this]() { OnDeleteBytes(); });
    MapCommand(3368, [this]() { OnReload(); });
    MapCommand(3366, [this]() { OnBrowse(); });
    MapCommand(3370, [this]() { OnLoadFromFile(); });
    MapCommand(MCWndHexEditor::kUndo, [this]() { OnUndo(); });
    MapCommand(MCWndHexEditor::kCaretMoved, [this]() { UpdateTypeInspector(); });
    MapCommand(MCWndHexEditor::kMouseReleased, []() {});
}

MCDlgHexEditor::~MCDlgHexEditor()
{
    // The grid has to let go of the block before it is freed, since both use the same memory.
    m_wndHex.SetData(nullptr, 0, false);
    if (m_wndHex.GetWidget()) m_wndHex.DestroyWindow();
    std::free(m_pBuffer);
}

INT_PTR MCDlgHexEditor::ShowElement(int helpContext, CWnd* parent, const CDicomTag& tag)
{
    MCDlgHexEditor dlg(helpContext, parent, ViewMode);
    dlg.m_strCaption = CString(tag.GetDescription());
    // The dialog gets its own copy of the value, so the tag is left alone; the destructor frees
    // the copy.
    dlg.m_pBuffer = TagValueCopy::Copy(tag, dlg.m_nBufferSize);
    return dlg.DoModal();
}

void MCDlgHexEditor::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3361, m_btnHelp);
    DDX_Control(pDX, 3383, m_btnExport);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, 3360, m_btnCopy);
    DDX_Control(pDX, 3367, m_btnCalculator);
    DDX_Control(pDX, 3043, m_listTypes);
    DDX_Text(pDX, 3097, m_strSize);
    DDX_Text(pDX, 3099, m_strCaption);
    DDX_Control(pDX, kFileComboId, m_comboFiles);
}

BOOL MCDlgHexEditor::OnInitDialog()
{
    // The base class comes first because the data exchange binds the list and the buttons used
    // below.
    MCDialogEx::OnInitDialog();
    InitListColumns(&m_listTypes, {{u"Type", 90}, {DialogText::Load(u"Value"), 90}});
    for (int row = 0; row < HexInspector::kRows; ++row)
    {
        // An empty name is passed on without a lookup and leaves the row's label blank.
        const CString name = HexInspector::RowNames()[size_t(row)];
        m_listTypes.InsertItem(row, name.IsEmpty() ? name : DialogText::Load(name));
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(m_listTypes.GetWidget()))
    {
        // The inspector never shows a selected row: a click there only sends the keys to the grid.
        tree->setSelectionMode(QAbstractItemView::NoSelection);
        tree->setFocusPolicy(Qt::NoFocus);
        FitTypeInspector(*tree);
    }

    if (!m_wndHex.Create(this, 1000))
    {
        ShowError(this, u"The editor window could not be created");
        // Ends the dialog with -1, so that DoModal's result differs from both OK and Cancel.
        EndDialog(-1);
        return TRUE;
    }
    m_wndHex.m_font.CreatePointFont(80, u"MS Sans Serif");
    m_wndHex.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(&m_wndHex.m_font), TRUE);
    m_wndHex.m_bEditable = m_nMode == EditMode;
    m_wndHex.ShowScrollBar(false);
    m_wndHex.RecalcLayout();
    m_wndHex.SetTimer(1, 100);
    m_wndHex.MoveWindow(ItemRect(*this, 3100));

    // The viewer names its element in the caption line; the editor has the file row in its place.
    const std::vector<int> hidden =
        m_nMode == EditMode ? std::vector<int>{3099} : std::vector<int>{3098, 3055, 3366, 3370};
    for (int id : hidden)
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    if (m_nMode == EditMode) FillRecentFiles();
    // Deleting and reloading are edits: the viewer has neither.
    if (m_nMode != EditMode)
        for (int id : {3364, 3368})
            if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    if (m_nMode == EditMode) m_wndHex.m_fnBeforeEdit = [this] { PushUndo(); };
    if (m_nMode == ViewMode)
    {
        if (CWnd* add = GetDlgItem(3369)) add->ShowWindow(SW_HIDE);
        // All three places are read before any button moves, so the shift does not depend on the
        // order of the moves: OK goes to Cancel's place, Cancel to Export's, and Export to that of
        // the hidden load button.
        const CRect cancel = ItemRect(*this, IDCANCEL), exportRect = ItemRect(*this, 3383),
                    load = ItemRect(*this, 3370);
        m_btnOK.SetWindowText(DialogText::Load(u"OK"));
        m_btnOK.MoveWindow(cancel);
        m_btnCancel.MoveWindow(exportRect);
        m_btnExport.MoveWindow(load);
    }
    // The calculator is whatever command the settings name; without one the button stays off.
    m_btnCalculator.EnableWindow(!AfxGetApp()->GetProfileString(u"Settings", u"Calculator", u"").IsEmpty());

    if (m_pBuffer)
    {
        // The last argument asks the grid to keep a second copy for Reload, which only the editor
        // offers.
        m_wndHex.SetData(m_pBuffer, m_nBufferSize, m_nMode == EditMode);
        CString size = DialogText::Load(u"Size : %d");
        CString number;
        number.Format(u"%llu", static_cast<unsigned long long>(m_nBufferSize));
        size.Replace(u"%d", number);
        m_strSize = size;
        m_wndHex.Invalidate();
    }
    else
        m_strSize = DialogText::Load(u"Size : 0");
    m_btnExport.EnableWindow(m_pBuffer && m_nBufferSize != 0);
    // Writes the size and caption strings into their controls, so both must be set by now.
    UpdateData(FALSE);
    UpdateTypeInspector();
    // Opened over a shown image, the editor starts on its file.
    if (m_nMode == EditMode && !m_pBuffer && !m_strFilePath.IsEmpty())
    {
        // The path is taken out of the member first and LoadFile sets it again on success. When
        // the file cannot be read the member stays empty, and OnOK then has no file to write to.
        const CString path = m_strFilePath;
        m_strFilePath.Empty();
        LoadFile(path);
    }
    return TRUE;
}

void MCDlgHexEditor::FitTypeInspector(QTreeWidget& tree)
{
    // Each column as wide as its widest text (the names in the interface language, the longest values a
    // row can show), the list widened to the right when they need more than it has: nothing is cut.
    const QFontMetrics metrics(tree.font());
    const int margin = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    int names = metrics.horizontalAdvance(ToQString(DialogText::Load(u"Type")));
    for (int row = 0; row < tree.topLevelItemCount(); ++row)
        names = std::max(names, metrics.horizontalAdvance(tree.topLevelItem(row)->text(0)));
    int values = metrics.horizontalAdvance(ToQString(DialogText::Load(u"Value")));
    for (const char* widest : {"-2.225074e-308", "-2147483648", "4294967295"})
        values = std::max(values, metrics.horizontalAdvance(QString::fromLatin1(widest)));
    names += margin;
    values += margin;
    tree.header()->setStretchLastSection(false);
    tree.header()->resizeSection(0, names);
    tree.header()->resizeSection(1, values);
    // The tree's width less its viewport's is what borders and any scroll bar take away from the
    // columns.
    const int frame = tree.width() - tree.viewport()->width();
    const int needed = names + values + frame;
    if (needed <= tree.width()) return;
    CRect list = ItemRect(*this, 3043);
    // With columns of 110 and 120 and a frame of 4, 234 are needed; a list 200 wide grows by 34,
    // and the window by the same amount.
    const int extra = needed - list.Width();
    list.right += extra;
    m_listTypes.MoveWindow(list);
    if (QWidget* window = GetWidget()) window->resize(window->width() + extra, window->height());
}

void MCDlgHexEditor::UpdateTypeInspector()
{
    // Data, size and caret are read from the grid and not from the dialog's fields, so after a
    // change of block this has to run after SetData.
    const auto values = HexInspector::Values(m_wndHex.m_pData, m_wndHex.m_nSize, m_wndHex.m_nCaret);
    for (int row = 0; row < HexInspector::kRows; ++row)
        m_listTypes.SetItemText(row, 1, values[size_t(row)]);
}

void MCDlgHexEditor::OnCopySelected()
{
    const CString text = m_wndHex.GetSelectedText();
    if (text.IsEmpty())
    {
        ShowError(this, u"There are no selected data");
        return;
    }
    MCHeaderList::CopyText(this, text);
}

void MCDlgHexEditor::OnExportToFile()
{
    if (!m_pBuffer || !m_nBufferSize)
    {
        ShowError(this, u"There are no data for writing");
        return;
    }
    CFileDialog dialog(FALSE, u"bin", u"Tag Data.bin", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"Binary Files (*.bin)|*.bin||", AfxGetApp()->GetMainWnd());
    if (dialog.DoModal() != IDOK) return;
    // A new file beside the chosen one is renamed over it: a failed write keeps any old file whole.
    const std::string path = dialog.GetPathName().ToUtf8();
    if (!WriteBinaryFile(CStringA(path.c_str()), m_pBuffer, static_cast<unsigned long>(m_nBufferSize)))
        ShowError(this, u"The file could not be created");
}

void MCDlgHexEditor::OnCalculator()
{
    const CString command = AfxGetApp()->GetProfileString(u"Settings", u"Calculator", u"");
    // The setting is split into a program and its arguments; no shell ever reads it.
    const QStringList parts = QProcess::splitCommand(ToQString(command));
    if (!parts.isEmpty())
    {
        std::vector<CString> arguments;
        for (qsizetype i = 1; i < parts.size(); ++i)
            arguments.push_back(FromQString(parts[i]));
        if (!CWinServices::ProcessStarter().Start(FromQString(parts[0]), arguments))
            ShowError(this, u"The calculator could not be started");
    }
    m_wndHex.SetFocus();
}

void MCDlgHexEditor::OnHelp()
{
    AfxGetApp()->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}

void MCDlgHexEditor::OnAddBytes()
{
    if (m_nMode != EditMode) return;
    MCDlgAddBytes dlg(this);
    dlg.m_nBytes = 0;
    if (dlg.DoModal() != IDOK || dlg.m_nBytes == 0) return;
    // The zeros go in behind the caret's byte: with the caret on 9 they start at 10. Without a
    // caret they go in front of everything.
    const uint64_t at = m_wndHex.m_nCaret == MCWndHexEditor::kNone ? 0 : m_wndHex.m_nCaret + 1;
    const uint64_t size = m_nBufferSize + dlg.m_nBytes;
    // calloc clears the block, so the gap needs no filling. It is allocated before PushUndo, so
    // that a failure leaves neither a change nor an undo step.
    auto* grown = static_cast<unsigned char*>(std::calloc(size_t(size), 1));
    if (!grown) return;
    PushUndo();
    if (m_pBuffer)
    {
        // With 20 bytes, 4 added at 10: bytes 0 to 9 stay, 10 to 19 move to 14 to 23, and the new
        // size is 24.
        std::memcpy(grown, m_pBuffer, size_t(at));
        std::memcpy(grown + at + dlg.m_nBytes, m_pBuffer + at, size_t(m_nBufferSize - at));
    }
    ReplaceBuffer(grown, size);
}

void MCDlgHexEditor::OnDeleteBytes()
{
    if (m_nMode != EditMode || !m_pBuffer || !m_nBufferSize) return;
    // Without a selection only the byte at the caret is deleted. A selection may have been drawn
    // backwards, so its ends are put in order; both ends belong to it.
    uint64_t first = m_wndHex.m_nCaret, last = m_wndHex.m_nCaret;
    if (m_wndHex.m_nSelStart != MCWndHexEditor::kNone && m_wndHex.m_nSelEnd != MCWndHexEditor::kNone)
    {
        first = std::min(m_wndHex.m_nSelStart, m_wndHex.m_nSelEnd);
        last = std::max(m_wndHex.m_nSelStart, m_wndHex.m_nSelEnd);
    }
    if (first == MCWndHexEditor::kNone || first >= m_nBufferSize) return;
    last = std::min(last, m_nBufferSize - 1);
    // Of 10 bytes with 4 to 7 selected, 10 - (7 - 4 + 1) = 6 remain: bytes 0 to 3, then 8 and 9
    // moved down to 4 and 5.
    const uint64_t size = m_nBufferSize - (last - first + 1);
    // An empty block stays a block, so that bytes can be added again.
    auto* shrunk = static_cast<unsigned char*>(std::malloc(size_t(std::max<uint64_t>(size, 1))));
    if (!shrunk) return;
    PushUndo();
    std::memcpy(shrunk, m_pBuffer, size_t(first));
    std::memcpy(shrunk + first, m_pBuffer + last + 1, size_t(m_nBufferSize - last - 1));
    ReplaceBuffer(shrunk, size);
}

void MCDlgHexEditor::OnReload()
{
    if (m_nMode != EditMode || !m_wndHex.m_pReloadCopy) return;
    const uint64_t size = m_wndHex.m_nReloadSize;
    // ReplaceBuffer takes over the block it is given, so it gets a duplicate; the grid's own copy
    // stays for the next reload and for the check in SaveFile.
    auto* copy = static_cast<unsigned char*>(std::malloc(size_t(std::max<uint64_t>(size, 1))));
    if (!copy) return;
    PushUndo();
    std::memcpy(copy, m_wndHex.m_pReloadCopy, size_t(size));
    ReplaceBuffer(copy, size);
}

void MCDlgHexEditor::PushUndo()
{
    // A long session keeps its last hundred steps.
    if (m_vUndo.size() >= 100) m_vUndo.erase(m_vUndo.begin());
    // Each step is a full copy of the bytes and not a difference, so OnUndo need not know which
    // edit it takes back. With no buffer yet the step is simply empty.
    m_vUndo.emplace_back(m_pBuffer, m_pBuffer + m_nBufferSize);
}

void MCDlgHexEditor::OnUndo()
{
    if (m_nMode != EditMode || m_vUndo.empty()) return;
    std::vector<unsigned char> before = std::move(m_vUndo.back());
    m_vUndo.pop_back();
    // Equal sizes are copied back into the existing block, which keeps the caret and the
    // selection. That also covers a reload or a loaded file of the same length; other sizes need a
    // new block.
    if (before.size() == m_nBufferSize && m_pBuffer)
    {
        // A typed byte: the bytes come back where the caret is.
        std::memcpy(m_pBuffer, before.data(), before.size());
        m_wndHex.m_bLowNibble = false;
        m_wndHex.Invalidate(FALSE);
        UpdateTypeInspector();
        return;
    }
    // At least one byte is requested, so that undoing back to an empty block still gives a pointer
    // that is not null.
    auto* copy = static_cast<unsigned char*>(std::malloc(std::max<size_t>(before.size(), 1)));
    if (!copy) return;
    std::memcpy(copy, before.data(), before.size());
    ReplaceBuffer(copy, before.size());
}

// Takes ownership of pBuffer, which must come from the malloc family because it is released with
// free. The old block dies here, so callers copy what they need from it beforehand. Until SetData
// has run, the grid still points to the freed block; nothing that reads or draws the grid may come
// in between.
void MCDlgHexEditor::ReplaceBuffer(unsigned char* pBuffer, uint64_t nSize)
{
    std::free(m_pBuffer);
    m_pBuffer = pBuffer;
    m_nBufferSize = nSize;
    // False, because this block is an edit and not a fresh read: the bytes kept for Reload stay
    // those of the file.
    m_wndHex.SetData(m_pBuffer, m_nBufferSize, false);
    // The old selection could reach past the end of a shorter block.
    m_wndHex.m_nSelStart = m_wndHex.m_nSelEnd = MCWndHexEditor::kNone;
    m_wndHex.m_bLowNibble = false;
    m_btnExport.EnableWindow(m_nBufferSize != 0);
    ShowSize();
    UpdateTypeInspector();
}

void MCDlgHexEditor::ShowSize()
{
    // The count is put in as text in place of %d, because it has 64 bits: 5000000000 would not fit
    // the int that %d stands for.
    CString text = DialogText::Load(u"Size : %d"), number;
    number.Format(u"%llu", static_cast<unsigned long long>(m_nBufferSize));
    text.Replace(u"%d", number);
    m_strSize = text;
    SetDlgItemText(3097, m_strSize);
}

void MCDlgHexEditor::FillRecentFiles()
{
    m_comboFiles.ResetContent();
    for (const CString& file : RecentFiles())
        m_comboFiles.AddString(file);
    for (int i = 0; i < m_comboFiles.GetCount(); ++i)
    {
        CString text;
        m_comboFiles.GetLBText(i, text);
        // Selects the open file's entry, so the box shows its name again after the list has been
        // rebuilt.
        if (!m_strFilePath.IsEmpty() && text == m_strFilePath) m_comboFiles.SetCurSel(i);
    }
}

BOOL MCDlgHexEditor::LoadFile(const CString& path)
{
    if (m_nMode != EditMode || path.IsEmpty()) return FALSE;
    const std::string name = path.ToUtf8();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The file is read before anything changes; when that fails, the former bytes, path and undo
    // steps all stay.
    if (!ReadBinaryFile(name.c_str(), data, size))
    {
        ShowError(this, u"The file could not be opened");
        // Puts the box back on the file that is still open after a choice that could not be read.
        FillRecentFiles();
        return FALSE;
    }
    m_strFilePath = path;
    // The steps belong to the former file; undoing into them would put its bytes under the new
    // path.
    m_vUndo.clear();
    ReplaceBuffer(data, size);
    // Reload brings back the bytes as read from the file.
    m_wndHex.SetData(m_pBuffer, m_nBufferSize, true);
    m_wndHex.Invalidate();
    // The path is remembered and m_strFilePath is set before the box is refilled, so that the new
    // entry is there and gets selected.
    RememberFile(path);
    FillRecentFiles();
    return TRUE;
}

void MCDlgHexEditor::OnBrowse()
{
    if (m_nMode != EditMode) return;
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, u"All Files (*.*)|*||", this);
    if (!m_strFilePath.IsEmpty())
        dialog.m_strInitialFolder = FromQString(QFileInfo(ToQString(m_strFilePath)).absolutePath());
    if (dialog.DoModal() != IDOK) return;
    LoadFile(dialog.GetPathName());
    m_wndHex.SetFocus();
}

// Replaces the bytes but not the open file: m_strFilePath and the copy for Reload stay, so OK
// writes the loaded bytes to the file opened before, and Undo can take the load back.
void MCDlgHexEditor::OnLoadFromFile()
{
    if (m_nMode != EditMode) return;
    CFileDialog dialog(TRUE, u"bin", nullptr, 0, u"Binary Files (*.bin)|*.bin|All Files (*.*)|*||", this);
    if (dialog.DoModal() != IDOK) return;
    const std::string name = dialog.GetPathName().ToUtf8();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(name.c_str(), data, size))
    {
        ShowError(this, u"The file could not be opened");
        return;
    }
    PushUndo();
    ReplaceBuffer(data, size);
}

BOOL MCDlgHexEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kFileComboId && HIWORD(wParam) == CBN_SELCHANGE)
    {
        const int index = m_comboFiles.GetCurSel();
        CString path;
        if (index >= 0) m_comboFiles.GetLBText(index, path);
        // Choosing the file that is already open does nothing; loading it again would throw away
        // the edits and their undo steps.
        if (!path.IsEmpty() && path != m_strFilePath) LoadFile(path);
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void MCDlgHexEditor::OnOK()
{
    // A failed or declined save keeps the dialog open with its edits. Without a path, as in the
    // viewer, there is nothing to save and it closes at once.
    if (m_nMode == EditMode && !m_strFilePath.IsEmpty() && !SaveFile()) return;
    MCDialogEx::OnOK();
}

bool MCDlgHexEditor::SaveFile()
{
    const std::string name = m_strFilePath.ToUtf8();
    // Takes errno by value, before the calls that build the message can change it, and returns
    // false so that callers can report and leave in one statement. A reason of 0 adds no line.
    const auto failed = [&](int reason, const std::string& kept)
    {
        // Where, and the system's reason: a read-only file system, no space left, no right to write.
        CString text = DialogText::Load(u"The file could not be saved");
        text += u"\n" + m_strFilePath;
        if (reason != 0) text += u"\n" + CString::FromUtf8(std::strerror(reason));
        if (!kept.empty())
        {
            CString where = DialogText::Load(u"Its old bytes are in %1.");
            where.Replace(u"%1", CString::FromUtf8(kept.c_str()));
            text += u"\n" + where;
        }
        CWinServices::MessageBoxes().Show(this, text, g_strAppTitle, MB_OK | MB_ICONERROR);
        return false;
    };
    // A file the user may not write stays as it is, even where renaming a new one over it would work.
    errno = 0;
    // errno was cleared so that an older error is not shown as the reason; when the check sets
    // none, EACCES stands in.
    if (IsWriteProtectedFile(name.c_str())) return failed(errno ? errno : EACCES, {});

    // Bytes that were a DICOM file and are one no longer are saved only when the user says so.
    const CString why =
        WhyNoLongerDicom(m_wndHex.m_pReloadCopy, m_wndHex.m_nReloadSize, m_pBuffer, m_nBufferSize);
    if (!why.IsEmpty())
    {
        CString text =
            DialogText::Load(u"The edited bytes are no longer a DICOM file: %1.\nSave them anyway?");
        text.Replace(u"%1", why);
        // Any answer but Yes leaves the file untouched and the editor open.
        if (CWinServices::MessageBoxes().Show(this, text, g_strAppTitle, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }

    struct stat st
    {
    };
    std::string backup;
    errno = 0;
    // Only a regular file with more than one name is written in place. Everything else, a path
    // that stat cannot read included, goes through WriteBinaryFile, which renames a new file over
    // the old one.
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
    {
        // `backup` is empty unless the old bytes could not be put back, so the message names the
        // copy only when it matters.
        if (!WriteInPlace(name, m_pBuffer, m_nBufferSize, backup)) return failed(errno, backup);
    }
    else if (!WriteBinaryFile(CStringA(name.c_str()), m_pBuffer, static_cast<unsigned long>(m_nBufferSize)))
        return failed(errno, {});
    return true;
}

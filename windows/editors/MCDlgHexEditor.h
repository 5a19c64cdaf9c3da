// The hex viewer of one element's value (view mode) or editor of a file's bytes (edit mode): the hex
// grid, the type inspector of the byte at the caret, copy, export, the calculator and help.
#pragma once

#include "CButton.h"
#include "CComboBox.h"
#include "MCDialogEx.h"
#include "MCListColor.h"
#include "MCWndHexEditor.h"

#include <cstdint>
#include <vector>

class CDicomTag;
class QTreeWidget;

class MCDlgHexEditor : public MCDialogEx
{
  public:
    enum Mode
    {
        ViewMode = 0,
        EditMode = 1
    };
    MCDlgHexEditor(int helpContext, CWnd* parent = nullptr, int mode = ViewMode);
    ~MCDlgHexEditor() override;
    BOOL OnInitDialog() override;

    // Shows a copy of the element's value read-only, titled by its description.
    static INT_PTR ShowElement(int helpContext, CWnd* parent, const CDicomTag& tag);

    void UpdateTypeInspector();
    void OnCopySelected();
    void OnExportToFile();
    void OnCalculator();
    void OnHelp();
    void OnAddBytes();
    // Edit mode: "Delete" takes out the selected bytes, or the byte at the caret; "Reload" puts back the
    // bytes the dialog opened with; Ctrl+Z takes back the last change (typing, insertion, deletion or
    // reload), one step at a time.
    void OnDeleteBytes();
    void OnReload();
    void OnUndo();
    bool CanUndo() const { return !m_vUndo.empty(); }

    // Edit mode works on a file: the one named in m_strFilePath before the dialog opens, or one read by
    // "Browse..." or from the list of files opened before (kept in the profile). "Save" writes the bytes
    // back over it and closes: a new file renamed over the old one, or the file itself written after a
    // copy of it when it has other hard links; it asks first when the bytes were a DICOM file and are no
    // longer one, and a failed save names the file and the system's reason. Without a file, "Save" hands
    // the bytes to the caller as the viewer does. LoadFile is false when the file cannot be read; the
    // bytes shown stay.
    BOOL LoadFile(const CString& path);
    void OnBrowse();
    // Takes a file's bytes in place of those shown, as one step Ctrl+Z takes back; the file edited stays.
    void OnLoadFromFile();
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The file whose bytes are shown; empty when none was read. Set before DoModal, the file to open.
    CString m_strFilePath;
    CComboBox m_comboFiles;

    // The bytes shown: a malloc'ed block the dialog owns and frees; null without value.
    unsigned char* m_pBuffer = nullptr;
    uint64_t m_nBufferSize = 0;
    MCWndHexEditor m_wndHex;
    int m_nHelpContext;
    int m_nMode;
    CButton m_btnHelp, m_btnExport, m_btnCancel, m_btnOK, m_btnCopy, m_btnCalculator;
    MCListColor m_listTypes;
    CString m_strSize = u"Size : 0";
    CString m_strCaption;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    // Keeps the bytes as they are before a change.
    void PushUndo();
    // Makes the block the one shown (the dialog owns it); the caret and selection start again.
    void ReplaceBuffer(unsigned char* pBuffer, uint64_t nSize);
    void ShowSize();
    // False when the file was not written (the user said no, or the write failed and said why).
    bool SaveFile();
    void FitTypeInspector(QTreeWidget& tree);
    void FillRecentFiles();

    std::vector<std::vector<unsigned char>> m_vUndo;
};

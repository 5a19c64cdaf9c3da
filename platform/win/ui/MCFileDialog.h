// The program's open-file dialog: the toolkit's own file dialog (not the desktop's) with a picture box
// beside the file list and a preview button in its heading. The program reads the file under selection
// (the kit reads no files); the dialog keeps what it read until the selection moves on or it closes.
#pragma once

#include "CButton.h"
#include "CFileDialog.h"
#include "CFilePreview.h"

#include <functional>
#include <memory>

class CBitmap;
class QFileDialog;

class MCFileDialog : public CFileDialog
{
  public:
    // What the dialog holds of the file under selection.
    class CSelectedFile
    {
      public:
        virtual ~CSelectedFile() = default;
        // True when the file was read as DICOM: the preview button works only then.
        virtual bool IsDicom() const = 0;
        // The picture of the box; null when the file gives none.
        virtual const CBitmap* GetPicture() const = 0;
        // The full preview of the file in a dialog of its own over pParent.
        virtual void RunPreview(CWnd* pParent) = 0;
    };

    MCFileDialog(BOOL bOpen, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr, DWORD flags = 0,
                 LPCTSTR filter = nullptr, CWnd* pParent = nullptr);
    ~MCFileDialog() override;

    // IDOK with the chosen path, or IDCANCEL; a test's answer hook answers in its place.
    INT_PTR DoModal() override;
    bool HasPreview() const override { return true; }

    // Builds the dialog's window with the button and the box, without running it.
    BOOL Create();
    // The file under selection is now path (empty, a folder or an unreadable file: none).
    void OnSelectionChanged(const CString& path);
    // A left-button release on the preview button.
    void OnPreviewButtonUp();
    CSelectedFile* GetSelectedFile() const { return m_pSelected.get(); }

    // The preview button's text; the program puts it in the interface language.
    CString m_strPreviewText = u"Preview";
    // Reads a selected file for the box and the button; null when it gives nothing to show.
    std::function<std::unique_ptr<CSelectedFile>(const CString& path)> m_fnReadFile;

    // The preview button of the heading hands its left-button release to the dialog.
    class CPreviewButton : public CButton
    {
      public:
        explicit CPreviewButton(MCFileDialog& owner) : m_owner(owner) {}

      protected:
        void OnLButtonUp(UINT flags, CPoint point) override;

      private:
        MCFileDialog& m_owner;
    };

  private:
    std::unique_ptr<QFileDialog> m_pDialog;
    std::unique_ptr<CSelectedFile> m_pSelected;

  public:
    // The file dialog's own window, parent of the preview.
    CWnd m_wndDialog;
    CPreviewButton m_btnPreview;
    CFilePreview m_wndPreview;
};

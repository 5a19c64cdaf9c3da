// The modal editor of one header held in memory (a file's, the elements files share, a template's): it
// edits a private copy and, on OK, merges the copy into the caller's header, which the caller then
// applies to its files. It writes no file itself.
#pragma once

#include "NSHeaderEditorWindow.h"

class NSDicomHeaderEditor : public NSHeaderEditorWindow
{
  public:
    explicit NSDicomHeaderEditor(NSString nibName = QStringLiteral("NSDicomHeaderEditor"));

    // The caller's header (kept by the caller, outliving the run); the editor works on a copy without
    // pixel data. None changes nothing but the buttons.
    void setDicomFile(CDicomFile* file);
    // In viewer mode OK answers 1 even without a change.
    void setUseAsViewer(bool viewer) { useAsViewer = viewer; }
    // runModal: 1 after OK, 0 after Cancel or the close box (and after an OK without change when
    // bCheckIfChanged).

    void onButtonHelp();
    void onButtonCancel();
    void onButtonOK();

    CDicomFile* pFileOriginal = nullptr; // the caller's
    bool useAsViewer = false;
    bool bCheckIfChanged = false;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};

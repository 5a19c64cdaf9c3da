// The modal series editor: the user picks a DICOMDIR and one of its series; the elements all the series'
// files hold with equal values are listed and edited as one header, and Save writes the changed,
// inserted and deleted elements into every file of the series in place. A file that could not be read or
// written is named to the user; the series counts as saved only when every file was.
#pragma once

#include "CStringA.h"
#include "NSHeaderEditorWindow.h"

#include <vector>

class NSDicomMultiFileEditor : public NSHeaderEditorWindow
{
  public:
    explicit NSDicomMultiFileEditor(NSString nibName = QStringLiteral("NSDicomMultiFileEditor"));
    ~NSDicomMultiFileEditor() override;

    // Takes the common header (owned from now on) and lists a copy of it; none only refreshes.
    void setDicomFile(CDicomFile* file);
    // Loads the series' files from their paths (in series order): the headers that read make the
    // common header. Answers the paths that were left out; nothing is loaded when no header read.
    bool loadSeries(const std::vector<CStringA>& paths, const NSString& dicomdirPath,
                    std::vector<CStringA>& leftOut);
    // Writes the edits into every file of the series; true when every file was read and written.
    bool saveFiles();
    void OnButtonSelectFile();
    void onButtonSave() { saveFiles(); }
    void onButtonHelp();
    void onButtonOK();

    // The common header as loaded: tells a save which elements the user deleted.
    std::unique_ptr<CDicomFile> pFileOriginal;
    // The files of the loaded series whose header was read, in series order.
    std::vector<CStringA> vPathFile;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The edits applied to one file read whole; false when it could not be read or written.
    bool SaveOne(const CStringA& path);
    void ShowDicomdirPath(const NSString& path);
};

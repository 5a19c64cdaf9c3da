// The hex viewer of a data set: the bytes the network services would send for it, its element tree
// (a node chosen marks the element's bytes, a byte clicked chooses the deepest element holding it), the
// chosen element's properties and the image of the frame it belongs to.
#pragma once

#include "NSHexViewerBase.h"
#include "NSTreeHeaderTags.h"
#include "TableTagData.h"

#include <memory>
#include <vector>

class CDicomFile;
class NSImage;
class NSOutlineView;

class NSDicomHeaderHEXViewer : public NSHexViewerBase
{
  public:
    explicit NSDicomHeaderHEXViewer(NSString nibName = QStringLiteral("NSDicomHeaderHEXViewer"));
    ~NSDicomHeaderHEXViewer() override;

    // The base's, then no data set and no image.
    void initialize() override;
    // Shows the data set as the network services would send it. The caller keeps its file, which is
    // left as it was; the panel parses its own data set from the bytes. Null shows nothing.
    void setDicomFile(CDicomFile* file);
    virtual void onTreeSelectionChanged();
    void expandParentsOfItem(NSDicomTagNode* node);
    // A byte clicked in the grid: the element holding it is chosen in the tree and marked.
    void hexValueChanged() override;
    // Opens helpAnchor() in the help book.
    virtual void onButtonHelp();
    virtual void onButtonOK();

    // The own data set parsed from the bytes (null before one is shown).
    CDicomFile* getOwnDataSet() const { return pDicomFile.get(); }
    // The frame image shown, or null.
    NSImage* getImageDicom() const { return imageDicom; }
    size_t getImageCount() const { return vcImages.size(); }

    NSOutlineView* outlineView() const;
    NSTableView* tableView() const;
    NSTreeHeaderTags& treeHeaderTags() { return m_treeHeaderTags; }
    TableTagData& tableTagData() { return m_tableTagData; }

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
    // As setDicomFile; asRead shows the elements as they stand (a file read from disc) rather than what
    // the network services would send.
    void ShowDataSet(CDicomFile* file, bool asRead);
    // Releases the own data set, the buffer and the frame images.
    void ReleaseShown();
    // The anchor the help button opens.
    virtual NSString helpAnchor() const { return QStringLiteral("view_file_with_hex_viewer"); }
    void ShowImage();
    // Tree, outline and first row for the data set now shown.
    void ShowTree();

    NSModalResponse closeCode = 1;
    // The serialised bytes are the panel's; the value editor's buffer stays its caller's.
    bool m_bOwnsBuffer = true;
    std::unique_ptr<CDicomFile> pDicomFile;
    NSImage* imageDicom = nullptr; // one of vcImages
    std::vector<std::unique_ptr<NSImage>> vcImages;

  private:
    NSTreeHeaderTags m_treeHeaderTags;
    TableTagData m_tableTagData;
    bool m_choosing = false; // the tree's selection is being set from here
};

// The outline model of a media directory: one root row, then patients, studies, series and (when
// asked) image files, with a check-box state per node; panels and the applications read the nodes.
#pragma once

#include "MacTypes.h"
#include "NSMutableArray.h"
#include "NSObject.h"
#include "NSOutlineView.h"
#include "NSTreeController.h"

#include <memory>

class CDicomDir;
class CDicomDirContent;
class CDicomDirPatient;
class CDicomDirSeries;
class CDicomDirStudy;
class CStringA;
class NSImage;

// Where a node's record sits in the directory; indexes below the node's own level are 0.
class NSTreeContent : public NSObject
{
  public:
    int nType = 0; // 1 patient, 2 study, 3 series, 4 image
    unsigned int nPatient = 0;
    unsigned int nStudy = 0;
    unsigned int nSeries = 0;
    unsigned int nImage = 0;
    bool bSelected = false;
    CDicomDirContent* lpContent = nullptr; // not owned
};

class NSImageNode : public NSObject
{
  public:
    void setPath(NSString v) { path = std::move(v); }
    const NSString& getPath() const { return path; }
    void setName(NSString v) { name = std::move(v); }
    const NSString& getName() const { return name; }
    void setContent(std::shared_ptr<NSTreeContent> v) { pContent = std::move(v); }
    NSTreeContent* getContent() const { return pContent.get(); }

    NSString path;
    NSString name;
    std::shared_ptr<NSTreeContent> pContent;
};

class NSSeriesNode : public NSObject
{
  public:
    void setName(NSString v) { name = std::move(v); }
    const NSString& getName() const { return name; }
    void setImage(NSMutableArray<std::shared_ptr<NSImageNode>> v) { image = std::move(v); }
    const NSMutableArray<std::shared_ptr<NSImageNode>>& getImage() const { return image; }
    void setContent(std::shared_ptr<NSTreeContent> v) { pContent = std::move(v); }
    NSTreeContent* getContent() const { return pContent.get(); }
    void setCurrentImage(int v) { currentImage = v; }
    int getCurrentImage() const { return currentImage; }

    NSString name;
    NSMutableArray<std::shared_ptr<NSImageNode>> image;
    std::shared_ptr<NSTreeContent> pContent;
    int currentImage = 0;
};

class NSStudyNode : public NSObject
{
  public:
    void setName(NSString v) { name = std::move(v); }
    const NSString& getName() const { return name; }
    void setSeries(NSMutableArray<std::shared_ptr<NSSeriesNode>> v) { series = std::move(v); }
    const NSMutableArray<std::shared_ptr<NSSeriesNode>>& getSeries() const { return series; }
    void setContent(std::shared_ptr<NSTreeContent> v) { pContent = std::move(v); }
    NSTreeContent* getContent() const { return pContent.get(); }
    void setCurrentSeries(int v) { currentSeries = v; }
    int getCurrentSeries() const { return currentSeries; }

    NSString name;
    NSMutableArray<std::shared_ptr<NSSeriesNode>> series;
    std::shared_ptr<NSTreeContent> pContent;
    int currentSeries = 0;
};

class NSPatientNode : public NSObject
{
  public:
    void setName(NSString v) { name = std::move(v); }
    const NSString& getName() const { return name; }
    void setStudy(NSMutableArray<std::shared_ptr<NSStudyNode>> v) { study = std::move(v); }
    const NSMutableArray<std::shared_ptr<NSStudyNode>>& getStudy() const { return study; }
    void setContent(std::shared_ptr<NSTreeContent> v) { pContent = std::move(v); }
    NSTreeContent* getContent() const { return pContent.get(); }
    void setCurrentStudy(int v) { currentStudy = v; }
    int getCurrentStudy() const { return currentStudy; }

    NSString name;
    NSMutableArray<std::shared_ptr<NSStudyNode>> study;
    std::shared_ptr<NSTreeContent> pContent;
    int currentStudy = 0;
};

class NSDataDICOMDIR : public NSObject
{
  public:
    void setPatient(NSMutableArray<std::shared_ptr<NSPatientNode>> v) { patient = std::move(v); }
    const NSMutableArray<std::shared_ptr<NSPatientNode>>& getPatient() const { return patient; }
    void setContent(std::shared_ptr<NSTreeContent> v) { pContent = std::move(v); }
    NSTreeContent* getContent() const { return pContent.get(); }
    void setCurrentPatient(int v) { currentPatient = v; }
    int getCurrentPatient() const { return currentPatient; }
    void setSelected(bool v) { bSelected = v; }
    bool getSelected() const { return bSelected; }

    NSMutableArray<std::shared_ptr<NSPatientNode>> patient;
    std::shared_ptr<NSTreeContent> pContent; // never set by the tree
    int currentPatient = 0;
    bool bSelected = false; // the root's own check box
};

class TreeDICOMDIR : public NSTreeController, public NSOutlineViewDataSource
{
  public:
    TreeDICOMDIR() { awakeFromNib(); }
    void awakeFromNib();

    // Each rebuilds the nodes from the current directory (all check boxes start off again); the
    // caller reloads its outline view afterwards.
    void setShowSeries(bool show);
    void setShowFiles(bool show); // never on while series are hidden
    void setHasCheckboxes(bool has) { hasCheckboxes = has; }
    bool getHasCheckboxes() const { return hasCheckboxes; }
    void setDICOMDIR_ShowSeries_ShowFiles(CDicomDir* dir, bool series, bool files);
    // The directory is not owned: the caller keeps it alive while the tree shows it.
    void setDICOMDIR(CDicomDir* dir);

    CDicomDir* getDicomDir() const { return dicomDir; }
    NSDataDICOMDIR* getDataDICOMDIR() const { return dataDICOMDIR.get(); }
    const NSMutableArray<std::shared_ptr<NSPatientNode>>& getArrayPatient() const { return pArrayPatient; }
    bool getShowSeries() const { return showSeries; }
    // The tree's own pointer to a study node it shows (an outline item), null for any other item; and
    // the first study of the first patient, null when there is none.
    std::shared_ptr<NSStudyNode> studyNodeOfItem(const NSObject* item) const;
    std::shared_ptr<NSStudyNode> firstStudy() const;
    bool getShowFiles() const { return showFiles; }

    const std::shared_ptr<NSImage>& getNodeIcon() const { return nodeIcon; }
    void setNodeIcon(std::shared_ptr<NSImage> icon) { nodeIcon = std::move(icon); }

    NSInteger outlineView_numberOfChildrenOfItem(NSOutlineView* view, NSObject* item) override;
    NSObject* outlineView_child_ofItem(NSOutlineView* view, NSInteger index, NSObject* item) override;
    bool outlineView_isItemExpandable(NSOutlineView* view, NSObject* item) override;
    // The "Selected" column (by title) gives the check-box state; the others the labels.
    QVariant outlineView_objectValueForTableColumn_byItem(NSOutlineView* view, NSTableColumn* column,
                                                          NSObject* item) override;

    // The folder a series' files lie in below the directory's folder (ending in "/"), taken from its
    // first image record; empty when that file lies in the directory's own folder.
    static NSString seriesFolderText(const CDicomDirSeries* series);
    // Texts of a record decoded with its character set: the record's own (0008,0005), else that of
    // the nearest record above it (records made from files carry it on the patient only).
    static NSString recordText(const CStringA& bytes, const CDicomDirPatient* record, const char* vr);
    static NSString recordText(const CStringA& bytes, const CDicomDirStudy* record, const char* vr);
    static NSString recordText(const CStringA& bytes, const CDicomDirSeries* record, const char* vr);
    // File names and folders are the file system's bytes (UTF-8).
    static NSString pathText(const CStringA& path);

  private:
    CDicomDir* dicomDir = nullptr;
    std::shared_ptr<NSDataDICOMDIR> dataDICOMDIR;
    NSMutableArray<std::shared_ptr<NSPatientNode>> pArrayPatient;
    bool showSeries = false;
    bool showFiles = false;
    bool hasCheckboxes = false;
    std::shared_ptr<NSImage> nodeIcon;
};

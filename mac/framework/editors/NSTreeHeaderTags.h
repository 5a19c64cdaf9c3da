// The element tree beside a hex view: one node per element of a parsed data set (sequences open into
// items, items into elements, pixel data into its frames or fragments), and the outline's data source
// that finds the deepest element holding a byte. Neither changes the data set or owns its elements.
#pragma once

#include "MacTypes.h"
#include "NSMutableArray.h"
#include "NSObject.h"
#include "NSOutlineView.h"
#include "NSTreeController.h"

#include <cstdint>
#include <memory>

class CDicomHeader;
class CDicomTag;

class NSDicomTagNode : public NSObject
{
  public:
    NSDicomTagNode() = default;
    // Stores the element; with one, builds the whole depth of child nodes anew.
    void setDicomTag(CDicomTag* tag);
    CDicomTag* getDicomTag() const { return pDicomTag; }
    void setParent(NSDicomTagNode* parent) { pParent = parent; }
    NSDicomTagNode* getParent() const { return pParent; }
    const NSMutableArray<std::shared_ptr<NSDicomTagNode>>& getSQTagArray() const { return pSQTagArray; }
    // The deepest node at or below this one whose element holds the byte; null when none does.
    NSDicomTagNode* getDicomTagFromPosition_ofFile(uint64_t position, CDicomHeader* file);

  private:
    CDicomTag* pDicomTag = nullptr;    // not owned
    NSDicomTagNode* pParent = nullptr; // never owns
    NSMutableArray<std::shared_ptr<NSDicomTagNode>> pSQTagArray =
        NSMutableArrayNew<std::shared_ptr<NSDicomTagNode>>();
};

class NSTreeHeaderTags : public NSTreeController, public NSOutlineViewDataSource
{
  public:
    NSTreeHeaderTags() { awakeFromNib(); }
    void awakeFromNib();

    // Builds a node per element of the data set (not owned; the caller keeps it alive while the tree
    // shows it and gives the tree the next one before freeing it). Null shows nothing.
    void setDICOMFile(CDicomHeader* file);
    CDicomHeader* getDICOMFile() const { return pDicomFile; }
    const NSMutableArray<std::shared_ptr<NSDicomTagNode>>& getTagArray() const { return pTagArray; }
    NSDicomTagNode* selectFromPosition(uint64_t position);
    NSString getNameOfNode(const NSDicomTagNode* node) const;

    NSInteger outlineView_numberOfChildrenOfItem(NSOutlineView* view, NSObject* item) override;
    NSObject* outlineView_child_ofItem(NSOutlineView* view, NSInteger index, NSObject* item) override;
    bool outlineView_isItemExpandable(NSOutlineView* view, NSObject* item) override;
    QVariant outlineView_objectValueForTableColumn_byItem(NSOutlineView* view, NSTableColumn* column,
                                                          NSObject* item) override;

  private:
    CDicomHeader* pDicomFile = nullptr; // not owned
    NSMutableArray<std::shared_ptr<NSDicomTagNode>> pTagArray =
        NSMutableArrayNew<std::shared_ptr<NSDicomTagNode>>();
};

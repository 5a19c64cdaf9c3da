#include "NSTreeHeaderTags.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderTagPositions.h"

void NSDicomTagNode::setDicomTag(CDicomTag* tag)
{
    pDicomTag = tag;
    if (!tag) return;
    pSQTagArray = NSMutableArrayNew<std::shared_ptr<NSDicomTagNode>>();
    for (unsigned long i = 0; i < tag->GetSQTagCount(); ++i)
    {
        auto node = std::make_shared<NSDicomTagNode>();
        node->setDicomTag(tag->GetSQTag(i));
        node->setParent(this);
        pSQTagArray->push_back(std::move(node));
    }
}

NSDicomTagNode* NSDicomTagNode::getDicomTagFromPosition_ofFile(uint64_t position, CDicomHeader* file)
{
    if (!file) return nullptr;
    // The nodes mirror the element's children index for index, so the path found there leads here.
    const auto path = HeaderTagPositions::PathAt(file, pDicomTag, position);
    if (!path) return nullptr;
    NSDicomTagNode* node = this;
    for (unsigned long index : *path)
    {
        if (!node->pSQTagArray || index >= node->pSQTagArray->size()) return nullptr;
        node = (*node->pSQTagArray)[index].get();
    }
    return node;
}

void NSTreeHeaderTags::awakeFromNib()
{
    pDicomFile = nullptr;
    pTagArray = NSMutableArrayNew<std::shared_ptr<NSDicomTagNode>>();
}

void NSTreeHeaderTags::setDICOMFile(CDicomHeader* file)
{
    pDicomFile = file;
    // Without a file the old nodes go too: they point into a data set that may be freed next.
    pTagArray = NSMutableArrayNew<std::shared_ptr<NSDicomTagNode>>();
    if (!file) return;
    for (unsigned long i = 0; i < file->GetTagCount(); ++i)
    {
        auto node = std::make_shared<NSDicomTagNode>();
        node->setDicomTag(file->GetTag(i));
        pTagArray->push_back(std::move(node));
    }
}

NSDicomTagNode* NSTreeHeaderTags::selectFromPosition(uint64_t position)
{
    if (!pDicomFile) return nullptr;
    for (const auto& node : *pTagArray)
        if (NSDicomTagNode* found = node->getDicomTagFromPosition_ofFile(position, pDicomFile)) return found;
    return nullptr;
}

NSString NSTreeHeaderTags::getNameOfNode(const NSDicomTagNode* node) const
{
    if (!node) return NSString();
    return QString::fromLatin1(HeaderTagPositions::NameOf(pDicomFile, node->getDicomTag()).GetString());
}

NSInteger NSTreeHeaderTags::outlineView_numberOfChildrenOfItem(NSOutlineView*, NSObject* item)
{
    if (!pDicomFile) return 0;
    if (!item) return NSInteger(pTagArray->size());
    if (auto* node = dynamic_cast<NSDicomTagNode*>(item)) return NSInteger(node->getSQTagArray()->size());
    return 0;
}

NSObject* NSTreeHeaderTags::outlineView_child_ofItem(NSOutlineView*, NSInteger index, NSObject* item)
{
    const NSMutableArray<std::shared_ptr<NSDicomTagNode>>* list = nullptr;
    if (!item)
        list = &pTagArray;
    else if (auto* node = dynamic_cast<NSDicomTagNode*>(item))
        list = &node->getSQTagArray();
    if (!list || !*list || index < 0 || size_t(index) >= (*list)->size()) return nullptr;
    return (**list)[size_t(index)].get();
}

bool NSTreeHeaderTags::outlineView_isItemExpandable(NSOutlineView*, NSObject* item)
{
    auto* node = dynamic_cast<NSDicomTagNode*>(item);
    return node && !node->getSQTagArray()->empty();
}

QVariant NSTreeHeaderTags::outlineView_objectValueForTableColumn_byItem(NSOutlineView*, NSTableColumn*,
                                                                        NSObject* item)
{
    if (auto* node = dynamic_cast<NSDicomTagNode*>(item)) return getNameOfNode(node);
    return QString();
}

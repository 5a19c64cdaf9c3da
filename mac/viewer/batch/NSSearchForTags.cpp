/*
 * Searches a folder for files by one element and a value for it. The number fields lead: a change
 * in either clears the value text and drops pDicomTag, because a value edited for one element does
 * not belong to another. onButtonValue makes the value in the tag editor, and scanFolder sends the
 * numbers, the shown text and the edited tag as one query.
 */
#include "NSSearchForTags.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "EditTag.h"
#include "NSDicomString.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"
#include "TableSearchForTag.h"

NSSearchForTags::NSSearchForTags(NSString nibName)
    : SearchWindow(std::move(nibName), std::make_unique<TableSearchForTag>(),
                   QStringLiteral("file_search_for_tags"))
{
}

// Defined here, where CDicomTag.h is included, so that the tag held by pDicomTag is destroyed with
// its full type known.
NSSearchForTags::~NSSearchForTags() = default;

void NSSearchForTags::windowDidLoad()
{
    SearchWindow::windowDidLoad();
    for (const char* name : {"textFieldGroup", "textFieldElement"})
        if (auto* field = outlet<NSTextField>(name)) field->setDelegate(this);
    connectButton("buttonFromList", &NSSearchForTags::onButtonFromList);
    connectButton("buttonValue", &NSSearchForTags::onButtonValue);
    connectButton("buttonClear", &NSSearchForTags::onButtonClear);
    for (const char* name : {"textFieldValue", "buttonValue", "buttonClear"})
        if (auto* control = outlet<QWidget>(name)) control->setEnabled(false);
}

// The group may already have been written when the element fails to parse, so the two numbers
// count only when the result is true.
bool NSSearchForTags::ChosenElement(unsigned short& group, unsigned short& element) const
{
    const auto* g = outlet<NSTextField>("textFieldGroup");
    const auto* e = outlet<NSTextField>("textFieldElement");
    return g && e && ParseTagNumber(g->stringValue(), group) && ParseTagNumber(e->stringValue(), element);
}

void NSSearchForTags::EnableValueControls()
{
    const auto* g = outlet<NSTextField>("textFieldGroup");
    const auto* e = outlet<NSTextField>("textFieldElement");
    // Text in both fields is enough to open the value controls; whether it forms valid numbers is
    // tested later by ChosenElement.
    const bool both = g && e && !g->stringValue().isEmpty() && !e->stringValue().isEmpty();
    if (auto* value = outlet<NSTextField>("textFieldValue"))
    {
        value->setEnabled(both);
        value->setStringValue(QString());
    }
    if (auto* button = outlet<QWidget>("buttonValue")) button->setEnabled(both);
    if (auto* button = outlet<QWidget>("buttonClear")) button->setEnabled(false);
    pDicomTag.reset();
}

// Follows the text shown in the value field, not whether pDicomTag holds a tag.
void NSSearchForTags::EnableClear()
{
    const auto* value = outlet<NSTextField>("textFieldValue");
    if (auto* button = outlet<QWidget>("buttonClear"))
        button->setEnabled(value && !value->stringValue().isEmpty());
}

void NSSearchForTags::controlTextDidChange(const NSNotification& notification)
{
    if (notification.object() == outlet<NSTextField>("textFieldGroup") ||
        notification.object() == outlet<NSTextField>("textFieldElement"))
        EnableValueControls();
}

void NSSearchForTags::onButtonFromList()
{
    NSTagDictionary dictionary;
    dictionary.setViewMode(false);
    unsigned short group = 0, element = 0;
    // The panel gets a starting element only when both fields parse.
    if (ChosenElement(group, element)) dictionary.setSelectedGroup_andElement(group, element);
    if (dictionary.runModal() == 0) return;
    if (dictionary.getGroup() < 0 || dictionary.getElement() < 0) return;
    if (auto* g = outlet<NSTextField>("textFieldGroup"))
        g->setStringValue(QString::asprintf("%lX", dictionary.getGroup()));
    if (auto* e = outlet<NSTextField>("textFieldElement"))
        e->setStringValue(QString::asprintf("%lX", dictionary.getElement()));
    // Called directly, so the old value is dropped without relying on the fields to report a text
    // set from code.
    EnableValueControls();
}

void NSSearchForTags::onButtonValue()
{
    unsigned short group = 0, element = 0;
    if (!ChosenElement(group, element))
    {
        EnableClear();
        return;
    }
    // The editor works on a tag inside a file, so an empty scratch file is made to hold a new tag
    // of the chosen element.
    CDicomFile scratch;
    CDicomTag fresh(group, element);
    scratch.AddTag(&fresh);
    if (CDicomTag* own = scratch.GetTag(group, element); own && EditTag(&scratch, own, CStringA(), 0))
    {
        // A copy is kept because the edited tag belongs to the scratch file, which is destroyed
        // when this method returns. If the edit is not accepted, the earlier tag and text stay.
        pDicomTag.reset(scratch.GetTagCopy(group, element));
        if (pDicomTag)
            if (auto* value = outlet<NSTextField>("textFieldValue"))
                value->setStringValue(
                    QString::fromUtf8(NSDicomString::getString_ofCodepage(
                                          pDicomTag->DataToCString(CStringA("ISO_IR 100")).GetString(), "")
                                          .GetString()));
    }
    EnableClear();
}

void NSSearchForTags::onButtonClear()
{
    if (auto* value = outlet<NSTextField>("textFieldValue")) value->setStringValue(QString());
    if (auto* button = outlet<QWidget>("buttonClear")) button->setEnabled(false);
    pDicomTag.reset();
}

SearchResults NSSearchForTags::scanFolder()
{
    TagQuery query;
    // The query is sent even when the numbers do not parse; this flag then tells the search that
    // no element was given.
    query.hasElement = ChosenElement(query.group, query.element);
    if (const auto* value = outlet<NSTextField>("textFieldValue")) query.pattern = value->stringValue();
    // The query only borrows the tag, so pDicomTag must not be reset until the scan has returned.
    query.value = pDicomTag.get();
    // This list shows the last file listed, not each file read.
    return scanWith([&](const NSString& folder, bool subfolders, const SearchHooks& hooks)
                    { return SearchForTags(folder, subfolders, query, hooks); },
                    false);
}

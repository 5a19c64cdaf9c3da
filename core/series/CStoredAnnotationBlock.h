// The private "QUILLMERE" block in which a DICOM file keeps the annotations and measurements of its
// frames: its element numbers, the building of its elements, and finding them again in the form we write
// (a private creator in every data set that holds the block's groups) and in the older form (the same
// element numbers without creators, the root sequence in (3711,0010)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDicomHeader;
class CDicomTag;

class CStoredAnnotationBlock
{
  public:
    static constexpr const char* kMaker = "QUILLMERE";

    // Groups: the file's root sequence; the frame list and the values of one object; a frame's sequences.
    static constexpr uint16_t kRootGroup = 0x3711;
    static constexpr uint16_t kObjectGroup = 0x3713;
    static constexpr uint16_t kFrameGroup = 0x3715;

    // Element numbers inside a block (the low byte; the creator's slot gives the high byte).
    static constexpr uint8_t kRoot = 0x10;   // kRootGroup, top level
    static constexpr uint8_t kFrames = 0x10; // kObjectGroup, in the root item
    static constexpr uint8_t kTexts = 0x10, kArrows = 0x20, kDistances = 0x30, kAngles = 0x40, kRois = 0x50,
                             kPolylines = 0x60, kCobbAngles = 0x70; // kFrameGroup, in a frame item
    static constexpr uint8_t kPoints = 0x10, kOffsets = 0x20, kColour = 0x30,
                             kText = 0x60; // kObjectGroup, in an object item

    // The longest text kept; longer ones are cut.
    static constexpr size_t kMaxText = 255;

    // ---- building: every sequence and item has an undefined length ----
    static std::unique_ptr<CDicomTag> NewSequence(uint16_t group, uint8_t low);
    static std::unique_ptr<CDicomTag> NewItem();
    // The creator of the group's block, written before the block's elements.
    static void AddCreator(CDicomTag& item, uint16_t group);
    // 16-bit values: each is stored as its low 16 bits (VR US).
    static void AddNumbers(CDicomTag& item, uint16_t group, uint8_t low, std::span<const int32_t> values);
    static void AddColour(CDicomTag& item, uint8_t low, uint32_t colour);
    static void AddText(CDicomTag& item, uint8_t low, const char* text);
    static void AddString(CDicomTag& item, uint16_t group, uint16_t element, const char* vr,
                          const std::string& text);
    // Appends an element built for the item (kept in ascending tag order by the caller).
    static void Append(CDicomTag& item, std::unique_ptr<CDicomTag> element);

    // Replaces the data set's stored annotations by the root item; false (nothing stored) when every
    // creator slot of the root group is taken by others.
    static bool Store(CDicomHeader& dataSet, std::unique_ptr<CDicomTag> rootItem);
    // Removes the stored annotations in either form; blocks of other creators stay.
    static void Remove(CDicomHeader& dataSet);

    // ---- finding ----
    // The root item of a data set's stored annotations, or null when it has none of ours.
    static const CDicomTag* FindRootItem(const std::vector<CDicomTag*>& dataSet);
    // The item of a frame number, when it exists and says it is that frame.
    static const CDicomTag* FindFrameItem(const CDicomTag& rootItem, unsigned frame);
    // The element with the low byte in our block of the group inside an item (or the older form's
    // element when the item has no creator of ours for the group).
    static const CDicomTag* Find(const std::vector<CDicomTag*>& elements, uint16_t group, uint8_t low);
    static const CDicomTag* Find(const CDicomTag& item, uint16_t group, uint8_t low);
    // Every whole 16-bit value of an element, read signed; false when the byte count is not `bytes`
    // (0: any count of at least `minimum` bytes).
    static bool ReadSigned(const CDicomTag* e, size_t bytes, std::vector<int32_t>& values,
                           size_t minimum = 0);
    static bool ReadColour(const CDicomTag* e, uint32_t& colour);
    // The stored bytes as text, as they are (a pad space included).
    static bool ReadText(const CDicomTag* e, std::string& text);
    // The items of a sequence element; empty for anything else.
    static std::vector<const CDicomTag*> Items(const CDicomTag* sequence);

  private:
    static std::unique_ptr<CDicomTag> SequenceAt(uint16_t group, uint16_t element);
    static std::unique_ptr<CDicomTag> StringAt(uint16_t group, uint16_t element, const char* vr,
                                               const std::string& text);
    // The high byte of our block in a group, or -1 when the elements hold no creator of ours.
    static int BlockOf(const std::vector<CDicomTag*>& elements, uint16_t group);
    static bool IsOurCreator(const CDicomTag* e);
};

// The pixel description lists and how they follow one another, the image size arithmetic and the
// transfer syntaxes offered, without a window.
#include "PixelFileValues.h"
#include "TagSpecialPanels.h"

#include <gtest/gtest.h>

namespace
{
// A list as "[16 *12 10]" (the selected item starred, blanks inside an item shown as _), then "off"
// when the user cannot change it.
std::string Show(const PixelChoiceList& list)
{
    // Trailing padding stays visible in the result, so a list holding "MONOCHROME2 " with its
    // blank reads MONOCHROME2_ and cannot pass for the unpadded text.
    std::string text = "[";
    for (std::size_t i = 0; i < list.items.size(); ++i)
    {
        if (i) text += ' ';
        // Compared as signed numbers, so a selection that is no index of the list, such as a
        // negative one, stars nothing and the list reads like [12 10].
        if (long(i) == list.selected) text += '*';
        for (char c : list.items[i]) text += c == ' ' ? '_' : c;
    }
    text += ']';
    if (!list.enabled) text += " off";
    return text;
}

// Goes the way the panel's lists are filled: the file's values are put in first, because load()
// derives the items and selections from them.
PixelModuleLists Loaded(const PixelFile& f)
{
    PixelModuleLists lists;
    SetFileValues(lists, f);
    lists.load();
    return lists;
}
} // namespace

TEST(PixelModuleListsTest, ListsFollowTheFilesValues)
{
    struct Case
    {
        // The braces give allocated, stored, high bit, samples, representation, planar
        // configuration and photometric text. {8, 8, 7, 3, 0, 1, "RGB "} is thus three samples,
        // representation 0 and planar configuration 1.
        PixelFile file;
        const char *allocated, *stored;
        // The high bit shown is not simply the file's: 16 allocated with 14 stored keeps 13, while
        // 12 allocated with 16 stored falls to item 12 and shows 11.
        long high;
        const char *representation, *samples, *planar, *photometric;
    } cases[] = {
        {{8, 8, 7, 1, 0, 0, "MONOCHROME2"}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[*1 3 4]",
         "[*Not_applicable] off", "[MONOCHROME1_ *MONOCHROME2_ PALETTE_COLOR_]"},
        {{16, 12, 11, 1, 1, 0, "MONOCHROME2 "}, "[*16 12 8]", "[16 *12 10]", 11, "[*1] off", "[*1] off",
         "[*Not_applicable] off", "[MONOCHROME1_ *MONOCHROME2_ PALETTE_COLOR_]"},
        {{8, 8, 7, 3, 0, 1, "RGB "}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[1 *3 4]",
         "[Color_by_pixel *Color_by_plane]", "[*RGB_ YBR_FULL YBR_FULL_422 YBR_PARTIAL_422]"},
        {{8, 8, 7, 4, 0, 0, "CMYK"}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[1 3 *4]",
         "[*Color_by_pixel Color_by_plane]", "[ARGB *CMYK]"},
        // Stored padded to an even length, as a file holds it.
        {{8, 8, 7, 3, 0, 0, "YBR_PARTIAL_422 "}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[1 *3 4]",
         "[*Color_by_pixel Color_by_plane]", "[RGB_ YBR_FULL YBR_FULL_422 *YBR_PARTIAL_422]"},
        {{8, 8, 7, 1, 0, 0, "PALETTE COLOR"}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[*1 3 4]",
         "[*Not_applicable] off", "[MONOCHROME1_ MONOCHROME2_ *PALETTE_COLOR_]"},
        // A bits stored the lists do not offer: the first item shows while the file's high bit stays.
        {{16, 14, 13, 1, 0, 0, "MONOCHROME1"}, "[*16 12 8]", "[*16 12 10]", 13, "[*0] off", "[*1] off",
         "[*Not_applicable] off", "[*MONOCHROME1_ MONOCHROME2_ PALETTE_COLOR_]"},
        {{12, 16, 15, 1, 0, 0, "MONOCHROME2"}, "[16 *12 8]", "[*12 10]", 11, "[*0] off", "[*1] off",
         "[*Not_applicable] off", "[MONOCHROME1_ *MONOCHROME2_ PALETTE_COLOR_]"},
        {{32, 32, 31, 1, 2, 0, "MONOCHROME2"}, "[*16 12 8]", "[*16 12 10]", 31, "[] off", "[*1] off",
         "[*Not_applicable] off", "[MONOCHROME1_ *MONOCHROME2_ PALETTE_COLOR_]"},
        // More samples than the list offers: nothing selected, and nothing fails.
        {{8, 8, 7, 6, 0, 0, "RGB"}, "[16 12 *8]", "[*8] off", 7, "[*0] off", "[1 3 4]", "[]", "[]"},
    };
    for (const Case& c : cases)
    {
        // Names the row in a failure message, for example "16/14 MONOCHROME1", since every row
        // runs through the same expectations.
        SCOPED_TRACE(std::to_string(c.file.allocated) + "/" + std::to_string(c.file.stored) + " " +
                     c.file.photometric);
        const PixelModuleLists lists = Loaded(c.file);
        EXPECT_EQ(Show(lists.bitsAllocated), c.allocated);
        EXPECT_EQ(Show(lists.bitsStored), c.stored);
        EXPECT_EQ(lists.nHighBit, c.high);
        // The user cannot change this list, and it holds just the file's own 0 or 1. The
        // representation 2 of the 32-bit row fits neither, so the list is empty.
        EXPECT_EQ(Show(lists.pixelRepresentation), c.representation);
        // Colour needs 8 bits allocated: the 16, 12 and 32 bit rows offer one sample and lock the
        // list, the 8 bit rows offer 1, 3 and 4.
        EXPECT_EQ(Show(lists.samplesPerPixel), c.samples);
        // Follows the samples: one sample gives a locked "Not applicable", three or four give a
        // choice between the two layouts, and six, which is no item, give an empty list.
        EXPECT_EQ(Show(lists.planarConfiguration), c.planar);
        // Also follows the samples: one gives the monochrome and palette items, three the RGB and
        // YBR items, four ARGB and CMYK. The file's text is matched whether or not it carries its
        // padding blank.
        EXPECT_EQ(Show(lists.photometricInterpretation), c.photometric);
    }
}

// The choose methods take the index of an item, not its value: in [16 12 8] index 0 is 16 bits and
// index 2 is 8 bits.
TEST(PixelModuleListsTest, ChoicesRebuildTheDependentListsAndOkReturnsThem)
{
    // Unchanged 8-bit monochrome: OK gives the file's values back, the photometric text as listed.
    PixelModuleLists mono = Loaded({8, 8, 7, 1, 0, 0, "MONOCHROME2"});
    // accept() copies the current choices into the nFile and strFile members, which is where the
    // following checks read them.
    ASSERT_TRUE(mono.accept());
    // "MONOCHROME2" has 11 characters and comes back with a blank as 12, the even length DICOM
    // asks of a value.
    ExpectFileValues(mono, {8, 8, 7, 1, 0, 0, "MONOCHROME2 "});

    PixelModuleLists rgb = Loaded({8, 8, 7, 3, 0, 1, "RGB"});
    ASSERT_TRUE(rgb.accept());
    EXPECT_EQ(rgb.nFilePlanarConfiguration, 1);
    EXPECT_EQ(rgb.strFilePhotometricInterpretation, "RGB ");
    // 8 to 16 bits on an RGB file: one sample only, MONOCHROME2.
    rgb.chooseBitsAllocated(0);
    // The file's three samples are not offered at 16 bits, so the selection drops to the only item
    // and the photometric list is rebuilt for one sample.
    EXPECT_EQ(Show(rgb.samplesPerPixel), "[*1] off");
    EXPECT_EQ(Show(rgb.photometricInterpretation), "[MONOCHROME1_ *MONOCHROME2_ PALETTE_COLOR_]");
    // The file's 8 bits stored is not among 16, 12 and 10, so the first item is taken and the high
    // bit becomes 16 - 1 = 15.
    EXPECT_EQ(Show(rgb.bitsStored), "[*16 12 10]");
    EXPECT_EQ(rgb.nHighBit, 15);
    // Back to 8 bits: three samples again, the file's RGB, planar from the file.
    rgb.chooseBitsAllocated(2);
    // No accept() ran since the change to 16 bits, so the file members still hold three samples,
    // RGB and planar configuration 1, and the rebuild returns to them instead of keeping the one
    // sample.
    EXPECT_EQ(Show(rgb.samplesPerPixel), "[1 *3 4]");
    EXPECT_EQ(Show(rgb.planarConfiguration), "[Color_by_pixel *Color_by_plane]");
    EXPECT_EQ(rgb.nHighBit, 7);
    // Four samples on a three-sample file: the first photometric item.
    rgb.chooseSamplesPerPixel(2);
    // Index 2 of [1 3 4] is four samples. The file's RGB is not in that list, so the selection
    // falls on item 0.
    EXPECT_EQ(Show(rgb.photometricInterpretation), "[*ARGB CMYK]");

    PixelModuleLists signedFile = Loaded({16, 12, 11, 1, 1, 0, "MONOCHROME2"});
    // Choosing bits stored sets the high bit to one less than the chosen value: item 0 is 16 and
    // gives 15, item 2 is 10 and gives 9.
    signedFile.chooseBitsStored(0);
    EXPECT_EQ(signedFile.nHighBit, 15);
    signedFile.chooseBitsStored(2);
    EXPECT_EQ(signedFile.nHighBit, 9);
    signedFile.chooseBitsAllocated(1); // the file's 12 bits stored is offered under 12 too
    // Index 2 was chosen just before and would lie beyond this list of two, but the file's own 12
    // is found in it and takes precedence.
    EXPECT_EQ(Show(signedFile.bitsStored), "[*12 10]");
    EXPECT_EQ(signedFile.nHighBit, 11);
    ASSERT_TRUE(signedFile.accept());
    EXPECT_EQ(signedFile.nFileBitsAllocated, 12);
    EXPECT_EQ(signedFile.nFileBitsStored, 12);
    EXPECT_EQ(signedFile.nFileHighBit, 11);
    // The representation cannot be chosen, so the file's 1 has to survive the other changes and
    // the OK.
    EXPECT_EQ(signedFile.nFilePixelRepresentation, 1);

    // 14 bits stored: the high bit stays 13 until bits stored is chosen.
    PixelModuleLists odd = Loaded({16, 14, 13, 1, 0, 0, "MONOCHROME2"});
    // Item 1 is 12 bits, so the high bit leaves the file's 13 for 12 - 1 = 11.
    odd.chooseBitsStored(1);
    EXPECT_EQ(odd.nHighBit, 11);
}

TEST(PixelModuleListsTest, OkRefusesAListLeftWithoutAChoice)
{
    // A kept bits stored index beyond the rebuilt list leaves nothing selected: OK must not write 0.
    PixelModuleLists odd = Loaded({16, 14, 13, 1, 0, 0, "MONOCHROME2"});
    // Index 2 of [16 12 10] is 10 bits. The next call shortens the list to [12 10], where 10 sits
    // at index 1; the index is kept rather than the value, and the file's 14 is not offered
    // either.
    odd.chooseBitsStored(2);
    odd.chooseBitsAllocated(1);
    EXPECT_EQ(Show(odd.bitsStored), "[12 10]");
    // Only the name of the list is looked for, so the rest of the message may be reworded freely.
    EXPECT_NE(odd.missingChoice().find("Bits Stored"), std::string::npos);
    EXPECT_FALSE(odd.accept());
    // A refused OK leaves the file's value as it was.
    EXPECT_EQ(odd.nFileBitsStored, 14);
    // Index 1 now means 10 bits, as the list is [12 10]; a valid choice is all that OK was waiting
    // for.
    odd.chooseBitsStored(1);
    EXPECT_TRUE(odd.accept());
    EXPECT_EQ(odd.nFileBitsStored, 10);
    EXPECT_EQ(odd.nFileHighBit, 9);

    PixelModuleLists many = Loaded({8, 8, 7, 6, 0, 0, "RGB"});
    // Six samples leave the samples, planar and photometric lists all without a selection; the
    // message has to name the samples, on which the other two depend.
    EXPECT_NE(many.missingChoice().find("Samples per Pixel"), std::string::npos);
    EXPECT_FALSE(many.accept());
    EXPECT_EQ(many.nFileSamplesPerPixel, 6);
    // Index 1 is three samples. This rebuilds the planar and photometric lists with selections of
    // their own, so one choice clears all three gaps.
    many.chooseSamplesPerPixel(1);
    EXPECT_TRUE(many.accept());
    EXPECT_EQ(many.strFilePhotometricInterpretation, "RGB ");
}

TEST(ImageSizeChoiceTest, SizesAndPercentagesFollowEachOther)
{
    // A KB is 1000 bytes here: 512 * 512 * 2 = 524288 bytes, shown as 524.29.
    EXPECT_EQ(ImageSizeChoice::sizeTitle("Current Size", 512, 512, 2), "Current Size: 524.29 KB");
    // The bytes per pixel may be a fraction: 3 * 1 * 0.5 = 1.5 bytes, which rounds to 0.00 KB.
    EXPECT_EQ(ImageSizeChoice::sizeTitle("New Size", 3, 1, 0.5), "New Size: 0.00 KB");

    struct Case
    {
        std::uint64_t width, height;
        bool constrain;
        // A pointer to the setter lets one table drive all four ways of changing the size.
        void (ImageSizeChoice::*change)(std::uint64_t);
        std::uint64_t value;
        // Sizes round to the nearest pixel with halves going up: 50 % of 100 x 101 gives 50 x 51.
        // With the height set to 1001 of 3000, the width is 1000 * 1001 / 3000 = 333.67, so 334,
        // and both percentages show 33. Sizes stop at 2147483647 while the typed percentage stays.
        std::uint64_t newWidth, widthProp, newHeight, heightProp;
        // False in exactly the rows where a new side ends up as 0.
        bool ok;
    } cases[] = {
        {512, 400, true, &ImageSizeChoice::setNewWidth, 256, 256, 50, 200, 50, true},
        {100, 101, true, &ImageSizeChoice::setWidthProp, 33, 33, 33, 33, 33, true},
        {100, 101, true, &ImageSizeChoice::setHeightProp, 50, 50, 50, 51, 50, true},
        // The proportional side scales with the unrounded ratio: 333 / 1000 of 3000, not 33 %.
        {1000, 3000, true, &ImageSizeChoice::setNewWidth, 333, 333, 33, 999, 33, true},
        {1000, 3000, true, &ImageSizeChoice::setNewHeight, 1001, 334, 33, 1001, 33, true},
        {512, 400, false, &ImageSizeChoice::setNewWidth, 256, 256, 50, 400, 100, true},
        {512, 400, false, &ImageSizeChoice::setHeightProp, 1, 512, 100, 4, 1, true},
        {512, 400, true, &ImageSizeChoice::setNewWidth, 0, 0, 0, 0, 0, false},
        {512, 400, false, &ImageSizeChoice::setNewHeight, 0, 512, 100, 0, 0, false},
        // A current size of 0 gives no percentage and nothing fails.
        {0, 400, true, &ImageSizeChoice::setNewWidth, 10, 10, 0, 0, 0, false},
        {512, 400, true, &ImageSizeChoice::setWidthProp, 4000000000u, 2147483647, 4000000000u, 2147483647,
         4000000000u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " <- " + std::to_string(c.value));
        ImageSizeChoice size;
        size.setImage(c.width, c.height, 2);
        // A new image starts at its own size, so an untouched choice means no resizing.
        EXPECT_EQ(size.nNewWidth, c.width);
        EXPECT_EQ(size.nNewHeight, c.height);
        // Set ahead of the change because the setter acts on it: halving the width of 512 x 400
        // gives a height of 200 when constrained and leaves 400 otherwise.
        size.constrain = c.constrain;
        (size.*c.change)(c.value);
        EXPECT_EQ(size.nNewWidth, c.newWidth);
        EXPECT_EQ(size.nWidthProp, c.widthProp);
        EXPECT_EQ(size.nNewHeight, c.newHeight);
        EXPECT_EQ(size.nHeightProp, c.heightProp);
        EXPECT_EQ(size.canAccept(), c.ok);
    }

    // Stored number and method index are not the same: 0 and 1 are swapped and 3 becomes 2.
    // Unknown numbers such as 9 or -4 fall back to index 1, as for a stored 0.
    EXPECT_EQ(ImageSizeChoice::methodFromStored(0), 1);
    EXPECT_EQ(ImageSizeChoice::methodFromStored(1), 0);
    EXPECT_EQ(ImageSizeChoice::methodFromStored(3), 2);
    EXPECT_EQ(ImageSizeChoice::methodFromStored(9), 1);
    EXPECT_EQ(ImageSizeChoice::methodFromStored(-4), 1);
    EXPECT_EQ(ImageSizeChoice::storedFromMethod(0), 1);
    // With no method selected, -1, the stored number is 0, which reads back as index 1.
    EXPECT_EQ(ImageSizeChoice::storedFromMethod(-1), 0);
}

TEST(TransferSyntaxChoiceTest, OfferedSyntaxesAndPreselection)
{
    struct Case
    {
        bool rle, lossless;
        // Leaving out lossless drops five syntaxes and leaving out RLE drops one: 27 - 5 = 22, 27
        // - 1 = 26, and 21 without both.
        std::size_t count;
        const char* stored;
        // The index in the list as built, not in the full table, so it moves with the two flags;
        // -1 when the syntax is not offered.
        long item;
    } cases[] = {
        {true, true, 27, "1.2.840.10008.1.2.4.70", 21},
        {true, false, 22, "1.2.840.10008.1.2.4.70", -1},
        {true, false, 22, "1.2.840.10008.1.2.4.91", 20},
        {false, true, 26, "1.2.840.10008.1.2.5", -1},
        {false, false, 21, "1.2.840.10008.1.2.1 ", 1},
        {true, true, 27, "1.2.840.10008.1.2.4.100", -1},
        {true, true, 27, "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + (c.rle ? " rle" : "") + (c.lossless ? " lossless" : ""));
        TransferSyntaxChoice choice;
        choice.build(c.rle, c.lossless);
        EXPECT_EQ(choice.count(), c.count);
        // Strictly rising positions mean the filters only leave entries out: the table's order is
        // kept and nothing appears twice. Starting at 1 avoids computing count() - 1 on an
        // unsigned value.
        for (std::size_t i = 1; i < choice.count(); ++i)
            EXPECT_LT(choice.tablePositions[i - 1], choice.tablePositions[i]);
        // The lookup takes two steps: the UID gives a fixed table position, which the built list
        // then turns into an item, or -1.
        const long item = choice.itemOfTablePosition(TransferSyntaxChoice::tablePosition(c.stored));
        EXPECT_EQ(item, c.item);
        const std::string stored = c.stored;
        if (item >= 0)
        {
            // A stored UID may end in a padding blank, which the offered one lacks. Without a
            // blank, find() returns npos and substr() keeps the whole text.
            EXPECT_EQ(choice.uid(item), stored.substr(0, stored.find(' ')));
        }
    }
    TransferSyntaxChoice all;
    all.build(true, true);
    EXPECT_EQ(all.uid(0), "1.2.840.10008.1.2");
    EXPECT_EQ(all.uid(26), "1.2.840.10008.1.2.5");
    EXPECT_EQ(all.name(4), "JPEG Baseline (Process 1)");
    // One past the last item gives an empty text instead of a failure.
    EXPECT_EQ(all.uid(27), "");
    TransferSyntaxChoice lossy;
    lossy.build(true, false);
    // These are the five entries that make the difference between 27 and 22.
    for (const char* uid : {"1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.58", "1.2.840.10008.1.2.4.65",
                            "1.2.840.10008.1.2.4.66", "1.2.840.10008.1.2.4.70"})
        EXPECT_EQ(lossy.itemOfTablePosition(TransferSyntaxChoice::tablePosition(uid)), -1) << uid;
    // JPEG-LS lossless stays on offer with the flag off, so the flag does not cover every lossless
    // syntax.
    EXPECT_GE(lossy.itemOfTablePosition(TransferSyntaxChoice::tablePosition("1.2.840.10008.1.2.4.80")), 0);
}

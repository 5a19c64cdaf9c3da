/*
 * Exercises CTagData, which holds an element's value as a buffer with a 16-bit short size and a
 * 32-bit long size, and which either owns that buffer or borrows it. SetShort and SetLong load a
 * value through one size or the other, and Value reads it back for comparison. The tests follow
 * the buffer through replacement, copying, growth and padding, checking at each step which size
 * carries the length. Owned buffers must come from malloc, since the class releases them with
 * free; borrowed ones enter through Lend.
 */
#include "CTagData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// malloc(0) may return null, so an empty value still gets one byte. The buffer has no terminator;
// its length lives only in the sizes passed to Set.
unsigned char* HeapCopy(const std::string& bytes)
{
    auto* p = static_cast<unsigned char*>(malloc(bytes.size() ? bytes.size() : 1));
    memcpy(p, bytes.data(), bytes.size());
    return p;
}

// A value held in the short size.
void SetShort(CTagData& data, const std::string& bytes)
{
    // The cast limits a value to 65535 bytes. Set takes over the buffer.
    data.Set(static_cast<unsigned short>(bytes.size()), 0, HeapCopy(bytes));
}

void SetLong(CTagData& data, const std::string& bytes)
{
    data.Set(0, static_cast<unsigned int>(bytes.size()), HeapCopy(bytes));
}

std::string Value(const CTagData& data)
{
    // The length comes from the sizes, so NUL padding is part of the result. A null buffer also
    // reads as empty, which is why tests that care check GetData as well.
    if (!data.GetData()) return {};
    return std::string(reinterpret_cast<const char*>(data.GetData()), data.GetDataSize());
}
} // namespace

TEST(CTagData, SizesAndOwnership)
{
    CTagData data;
    EXPECT_EQ(data.GetShortSize(), 0);
    EXPECT_EQ(data.GetLongSize(), 0u);
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.GetData(), nullptr);

    SetShort(data, "ABCD");
    EXPECT_EQ(data.GetShortSize(), 4);
    EXPECT_EQ(data.GetDataSize(), 4u);
    SetLong(data, "123456"); // frees the old buffer
    EXPECT_EQ(data.GetShortSize(), 0);
    EXPECT_EQ(data.GetLongSize(), 6u);
    EXPECT_EQ(Value(data), "123456");
    data.Set(0, 6, data.GetData()); // the same buffer again is kept, not freed
    EXPECT_EQ(Value(data), "123456");

    // Both sizes are set for a moment, 2 and 6, and the long one counts. Once it is zero the short
    // size takes over and shows the first two bytes of the same buffer.
    data.SetShortSize(2);
    EXPECT_EQ(data.GetDataSize(), 6u); // the long size wins
    data.SetLongSize(0);
    EXPECT_EQ(data.GetDataSize(), 2u);
    EXPECT_EQ(Value(data), "12");

    // InitValues drops the pointer without releasing it, so the test keeps it and frees the buffer
    // itself.
    unsigned char* kept = data.GetData();
    data.InitValues(); // forgets without freeing
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetDataSize(), 0u);
    free(kept);

    SetShort(data, "xy");
    data.Clear();
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetDataSize(), 0u);
}

TEST(CTagData, Update)
{
    CTagData data;
    SetShort(data, "ABCD");
    // Update overwrites in place and accepts only the current length; a null source is ignored
    // too. The cast merely fits the parameter type, as the source is read and not written.
    data.Update(const_cast<char*>("wxyz"), 4);
    EXPECT_EQ(Value(data), "wxyz");
    data.Update(const_cast<char*>("abc"), 3); // other length: ignored
    EXPECT_EQ(Value(data), "wxyz");
    data.Update(nullptr, 4);
    EXPECT_EQ(Value(data), "wxyz");
    CTagData empty;
    // The length 0 matches the empty value, yet no buffer may appear.
    empty.Update(const_cast<char*>(""), 0);
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(CTagData, AssignmentCopiesDeeply)
{
    CTagData source;
    SetShort(source, "PATIENT ");
    CTagData copy;
    SetLong(copy, "old value"); // freed by the assignment
    copy = source;
    EXPECT_EQ(copy.GetShortSize(), 8);
    EXPECT_EQ(copy.GetLongSize(), 0u);
    EXPECT_EQ(Value(copy), "PATIENT ");
    EXPECT_NE(copy.GetData(), source.GetData());
    // Changing the copy and reading the source shows that the two share no bytes.
    copy.Update(const_cast<char*>("CHANGED "), 8);
    EXPECT_EQ(Value(source), "PATIENT ");

    copy = copy; // self-assignment keeps the value
    EXPECT_EQ(Value(copy), "CHANGED ");

    CTagData constructed(source);
    EXPECT_EQ(Value(constructed), "PATIENT ");
    EXPECT_NE(constructed.GetData(), source.GetData());

    // An undefined length copies the sizes without bytes.
    CTagData sequence;
    // 0xFFFFFFFF is a marker and not a byte count, so an assignment must not allocate or copy by
    // it, even when the source has a buffer.
    sequence.Set(0, CTagData::UNDEFINED_LENGTH, HeapCopy("ignored"));
    copy = sequence;
    EXPECT_EQ(copy.GetLongSize(), CTagData::UNDEFINED_LENGTH);
    EXPECT_EQ(copy.GetData(), nullptr);

    // Sizes without data, and a zero length, copy no bytes.
    CTagData sizesOnly;
    sizesOnly.SetLongSize(10);
    copy = sizesOnly;
    EXPECT_EQ(copy.GetLongSize(), 10u);
    EXPECT_EQ(copy.GetData(), nullptr);
    CTagData zero;
    zero.Set(0, 0, HeapCopy("x"));
    copy = zero;
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(copy.GetDataSize(), 0u);
}

TEST(CTagData, InsertAdditionalData)
{
    CTagData data;
    unsigned char more[3] = {1, 2, 3};
    // A null source or a zero count is refused with false. On an empty value the call starts a
    // long-size value, and later calls append: 3 + 2 = 5 bytes.
    EXPECT_FALSE(data.InsertAdditionalData(nullptr, 3));
    EXPECT_FALSE(data.InsertAdditionalData(more, 0));
    EXPECT_TRUE(data.InsertAdditionalData(more, 3));
    EXPECT_EQ(data.GetLongSize(), 3u);
    EXPECT_EQ(data.GetShortSize(), 0);
    EXPECT_TRUE(data.InsertAdditionalData(more, 2));
    EXPECT_EQ(data.GetLongSize(), 5u);
    EXPECT_EQ(Value(data), std::string("\x01\x02\x03\x01\x02", 5));

    // A value in the short size moves to the long size as it grows.
    CTagData shortValue;
    SetShort(shortValue, "AB");
    EXPECT_TRUE(shortValue.InsertAdditionalData(more, 1));
    EXPECT_EQ(shortValue.GetShortSize(), 0);
    EXPECT_EQ(shortValue.GetLongSize(), 3u);
    EXPECT_EQ(Value(shortValue), std::string("AB\x01", 3));
}

TEST(CTagData, PaddingRoutines)
{
    using Routine = void (CTagData::*)(char);
    // These routines share one rule: an odd length gets one pad character, chosen by the caller,
    // and the length stays in the size that held it.
    const Routine padded[] = {&CTagData::ValidateAETag, &CTagData::ValidateCSTag, &CTagData::ValidateDSTag,
                              &CTagData::ValidateDTTag, &CTagData::ValidateISTag, &CTagData::ValidateLOTag,
                              &CTagData::ValidateLTTag, &CTagData::ValidatePNTag, &CTagData::ValidateSHTag,
                              &CTagData::ValidateSTTag, &CTagData::ValidateTMTag, &CTagData::ValidateUITag,
                              &CTagData::ValidateUCTag, &CTagData::ValidateURTag, &CTagData::ValidateUTTag};
    for (Routine routine : padded)
    {
        CTagData odd;
        SetShort(odd, "1.2.3");
        (odd.*routine)('\0');
        EXPECT_EQ(odd.GetShortSize(), 6);
        EXPECT_EQ(Value(odd), std::string("1.2.3\0", 6));

        CTagData even;
        SetShort(even, "1.23");
        (even.*routine)(' ');
        EXPECT_EQ(Value(even), "1.23");

        CTagData longOdd;
        SetLong(longOdd, "ABC");
        (longOdd.*routine)('_');
        EXPECT_EQ(longOdd.GetLongSize(), 4u);
        EXPECT_EQ(longOdd.GetShortSize(), 0);
        EXPECT_EQ(Value(longOdd), "ABC_");

        CTagData empty;
        (empty.*routine)(' ');
        EXPECT_EQ(empty.GetDataSize(), 0u);

        // 0xFFFFFFFF is odd, so it has to be singled out before the parity check; adding a pad
        // byte would wrap it to 0.
        CTagData undefined;
        undefined.SetLongSize(CTagData::UNDEFINED_LENGTH);
        (undefined.*routine)(' ');
        EXPECT_EQ(undefined.GetLongSize(), CTagData::UNDEFINED_LENGTH);
    }

    // AS and AT take no pad argument: AS is filled with a blank, AT with a NUL.
    CTagData age;
    SetShort(age, "045");
    age.ValidateASTag();
    EXPECT_EQ(Value(age), "045 ");
    CTagData tag;
    SetShort(tag, "abc");
    tag.ValidateATTag();
    EXPECT_EQ(Value(tag), std::string("abc\0", 4));

    // A short value of 65535 bytes cannot grow in the 16-bit field: it moves to the long size.
    CTagData full;
    // 65535 + 1 would wrap to 0 in 16 bits. The pad lands at index 65535, the last of the 65536
    // bytes.
    SetShort(full, std::string(65535, 'x'));
    full.ValidateLTTag(' ');
    EXPECT_EQ(full.GetShortSize(), 0);
    EXPECT_EQ(full.GetLongSize(), 65536u);
    EXPECT_EQ(full.GetData()[65535], ' ');
}

TEST(CTagData, ValidateDATag)
{
    struct Case
    {
        const char* before;
        const char* after;
    };
    // Values shorter than eight characters are filled with blanks up to eight, so "20231" gains
    // three. Longer ones are only made even: 9 becomes 10, and the pair of dates goes from 17 to
    // 18. An empty value stays empty.
    const Case cases[] = {
        {"2023.1.31", "2023.1.31 "},
        {"2023011", "2023011 "},
        {"20231", "20231   "},
        {"1", "1       "},
        {"20230131", "20230131"},
        {"", ""},
        {"20230101\\20230101", "20230101\\20230101 "},
    };
    for (const Case& c : cases)
    {
        CTagData date;
        if (*c.before) SetShort(date, c.before);
        date.ValidateDATag();
        EXPECT_EQ(Value(date), c.after) << c.before;
        EXPECT_EQ(date.GetShortSize(), strlen(c.after));
    }
}

TEST(CTagData, BinaryAndSequenceRoutines)
{
    // OB moves its length to the long size and pads to even: 3 bytes in the short size become 4 in
    // the long one.
    CTagData ob;
    SetShort(ob, "abc");
    ob.ValidateOBTag('\0');
    EXPECT_EQ(ob.GetShortSize(), 0);
    EXPECT_EQ(ob.GetLongSize(), 4u);
    EXPECT_EQ(Value(ob), std::string("abc\0", 4));

    CTagData obUndefined;
    obUndefined.SetLongSize(CTagData::UNDEFINED_LENGTH);
    obUndefined.ValidateOBTag('\0');
    EXPECT_EQ(obUndefined.GetLongSize(), CTagData::UNDEFINED_LENGTH);
    EXPECT_EQ(obUndefined.GetData(), nullptr);

    // ValidateUNTag has two overloads, and the cast picks the one with a pad character. The loop
    // further down picks the one without, which moves the length but does not pad.
    for (auto routine :
         {&CTagData::ValidateOWTag, static_cast<void (CTagData::*)(char)>(&CTagData::ValidateUNTag)})
    {
        CTagData value;
        SetShort(value, "abcd");
        (value.*routine)('\0');
        EXPECT_EQ(value.GetShortSize(), 0);
        EXPECT_EQ(value.GetLongSize(), 4u);
        CTagData odd;
        SetShort(odd, "abc");
        (odd.*routine)('\xFF');
        EXPECT_EQ(odd.GetLongSize(), 4u);
        EXPECT_EQ(Value(odd), "abc\xFF");
        CTagData undefined;
        undefined.SetLongSize(CTagData::UNDEFINED_LENGTH);
        (undefined.*routine)('\0');
        EXPECT_EQ(undefined.GetLongSize(), CTagData::UNDEFINED_LENGTH);
    }

    for (auto routine :
         {&CTagData::ValidateSQTag, static_cast<void (CTagData::*)()>(&CTagData::ValidateUNTag)})
    {
        CTagData value;
        SetShort(value, "abc");
        (value.*routine)();
        EXPECT_EQ(value.GetShortSize(), 0);
        EXPECT_EQ(value.GetLongSize(), 3u); // moved, not padded
        EXPECT_EQ(Value(value), "abc");
    }
}

TEST(CTagData, LentBytesAreNeverFreedAndGrowIntoACopy)
{
    // Lent bytes live on the stack here: a free() or realloc() of them is caught under the sanitizers.
    struct Case
    {
        // The name also selects the row exempt from the last check, so renaming "overwritten in
        // place" means changing both spots.
        const char* name;
        std::string value;
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*act)(CTagData&);
        std::string expected; // the value afterwards
        bool stillLent;
    };
    const Case cases[] = {
        {"date padded", "2023011", [](CTagData& d) { d.ValidateDATag(); }, "2023011 ", false},
        {"odd text padded", "ABC", [](CTagData& d) { d.ValidateLOTag(' '); }, "ABC ", false},
        {"even text kept", "ABCD", [](CTagData& d) { d.ValidateLOTag(' '); }, "ABCD", true},
        {"bytes appended", "\x01\x02",
         [](CTagData& d)
         { d.InsertAdditionalData(reinterpret_cast<unsigned char*>(const_cast<char*>("\x03\x04")), 2); },
         std::string("\x01\x02\x03\x04", 4), false},
        {"overwritten in place", "WXYZ", [](CTagData& d) { d.Update(const_cast<char*>("wxyz"), 4); }, "wxyz",
         true},
        {"replaced", "OLD ", [](CTagData& d) { SetShort(d, "NEW "); }, "NEW ", false},
        {"cleared", "GONE", [](CTagData& d) { d.Clear(); }, "", false},
    };
    for (const Case& c : cases)
    {
        // The values must fit in 16 bytes; the longest here has 7.
        unsigned char lent[16] = {};
        memcpy(lent, c.value.data(), c.value.size());
        {
            // The inner scope ends before the lent bytes are compared, so the destructors of data
            // and its copy have run by then.
            CTagData data;
            data.Lend(static_cast<unsigned short>(c.value.size()), 0, lent);
            EXPECT_TRUE(data.IsLent()) << c.name;
            c.act(data);
            EXPECT_EQ(Value(data), c.expected) << c.name;
            EXPECT_EQ(data.IsLent(), c.stillLent) << c.name;
            // Equal text is not enough: the pointer shows whether the value still lies in the lent
            // buffer or has moved to one of its own.
            EXPECT_EQ(data.GetData() == lent, c.stillLent) << c.name;
            CTagData copy(data);
            EXPECT_FALSE(copy.IsLent()) << c.name; // a copy owns its bytes
            EXPECT_EQ(Value(copy), c.expected) << c.name;
        }
        // What grew was copied first: the lent bytes themselves are as they were, bar an in-place update.
        if (std::string(c.name) != "overwritten in place")
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(lent), c.value.size()), c.value) << c.name;
        }
    }
}

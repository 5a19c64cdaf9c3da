// Adding zero bytes to a value and the value hex editor's field filters.
#include "TagHexEditing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The call has to update both data and size, since the result is read back through them
// afterwards.
std::vector<unsigned char> Add(std::vector<unsigned char> bytes, uint64_t cursor, uint64_t count,
                               bool* ok = nullptr)
{
    uint64_t size = bytes.size();
    // malloc(0) may return null, so an empty value still gets a one-byte block while size stays 0.
    auto* data = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    const bool added = TagHexEditing::AddZeroBytes(data, size, cursor, count);
    if (ok) *ok = added;
    std::vector<unsigned char> out(data, data + size);
    // Whatever pointer the call leaves in data ends up here, so a regrown buffer must also come
    // from the malloc family.
    std::free(data);
    return out;
}
} // namespace

TEST(TagHexEditing, AddsZeroBytesAfterTheCursorByteOrAtTheEnd)
{
    constexpr uint64_t none = UINT64_MAX;
    const std::vector<unsigned char> value{1, 2, 3, 4};
    struct Case
    {
        uint64_t cursor, count;
        std::vector<unsigned char> expected;
    } cases[] = {
        {2, 4, {1, 2, 3, 0, 0, 0, 0, 4}},
        {none, 4, {1, 2, 3, 4, 0, 0, 0, 0}},
        {3, 2, {1, 2, 3, 4, 0, 0}}, // after the last byte
        {0, 1, {1, 0, 2, 3, 4}},
        {4, 1, {1, 2, 3, 4, 0}}, // a cursor past the end counts as none
        {0x100000000ULL, 1, {1, 2, 3, 4, 0}},
    };
    // Cursor 2 is the byte holding 3, so four zeros land between 3 and 4. The low 32 bits of
    // 0x100000000 are 0: cut to 32 bits, that cursor would insert after the first byte instead of
    // appending.
    for (const Case& c : cases)
        EXPECT_EQ(Add(value, c.cursor, c.count), c.expected) << c.cursor << " " << c.count;
    bool ok = true;
    EXPECT_EQ(Add(value, 1, 0, &ok), value);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Add({}, none, 3, &ok), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_TRUE(ok);
}

TEST(TagHexEditing, FieldsLetThroughWhatTheyCanWrite)
{
    struct Case
    {
        const char* typed;
        const char* hex;
        const char* character;
    } cases[] = {
        {"gz1", "", "g"}, {"1a", "1a", "1"}, {"a", "a", "a"}, {"A9F", "A9", "A"}, {"{x", "", ""},
        {" ", "", " "},   {"z", "", "z"},    {"", "", ""},    {"\x7f", "", ""},   {"\xc3\xa9", "", ""},
    };
    // Filtering stops at the first unusable character: "gz1" gives no hex although a digit
    // follows, and "{x" gives no character although x would pass.
    for (const Case& c : cases)
    {
        EXPECT_EQ(TagHexEditing::HexFieldText(c.typed), c.hex) << c.typed;
        EXPECT_EQ(TagHexEditing::CharFieldText(c.typed), c.character) << c.typed;
    }
    // A single digit is the low half of the byte.
    EXPECT_EQ(TagHexEditing::HexFieldByte("1a"), 0x1A);
    EXPECT_EQ(TagHexEditing::HexFieldByte("a"), 0x0A);
    EXPECT_EQ(TagHexEditing::HexFieldByte(""), 0);
}

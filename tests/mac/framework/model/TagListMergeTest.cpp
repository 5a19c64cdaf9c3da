// Pairing two element lists: identical lists, one-sided elements between their neighbours, unsigned
// order, empty slots and lists out of order.
#include "CDicomTag.h"
#include "TagListMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Elements "gggg,eeee=value" owned by the fixture; an empty spec is an empty slot.
struct List
{
    std::vector<std::unique_ptr<CDicomTag>> owned;
    std::vector<CDicomTag*> slots;
    List(std::initializer_list<const char*> specs)
    {
        for (const char* spec : specs)
        {
            const std::string s(spec);
            if (s.empty())
            {
                slots.push_back(nullptr);
                continue;
            }
            const auto group = (unsigned short)std::stoul(s.substr(0, 4), nullptr, 16);
            const auto element = (unsigned short)std::stoul(s.substr(5, 4), nullptr, 16);
            owned.push_back(std::make_unique<CDicomTag>(group, element, s.substr(10).c_str()));
            slots.push_back(owned.back().get());
        }
    }
};

// "gggg,eeee:r" per row, r the result code.
std::string Rows(const List& a, const List& b)
{
    std::string out;
    for (const TagMergeRow& row : MergeTagLists(a.slots, nullptr, b.slots, nullptr))
    {
        const CDicomTag* e = row.first ? row.first : row.second;
        char text[24];
        std::snprintf(text, sizeof text, "%04X,%04X:%d ", e->GetGroup(), e->GetElement(), int(row.result));
        out += text;
    }
    return out;
}
} // namespace

TEST(TagListMerge, PairsByUnsignedNumberWhateverTheSlotsAndOrder)
{
    const List a{"0008,0060=CT", "0010,0010=DOE^JOHN", "7FE0,0010=x"};
    const List same{"0008,0060=CT", "0010,0010=DOE^JOHN", "7FE0,0010=x"};
    EXPECT_EQ(Rows(a, same), "0008,0060:1 0010,0010:1 7FE0,0010:1 ");
    // A second-only element between its neighbours; a differing value; (7FE0,0010) before (FFFA,FFFA).
    const List b{"0008,0060=MR", "0008,0070=Maker", "0010,0010=DOE^JOHN", "FFFA,FFFA=y"};
    EXPECT_EQ(Rows(a, b), "0008,0060:0 0008,0070:2 0010,0010:1 7FE0,0010:3 FFFA,FFFA:2 ");
    // Empty slots are skipped and a list out of order pairs as if sorted.
    const List holes{"", "7FE0,0010=x", "", "0008,0060=CT", "0010,0010=DOE^JOHN", ""};
    EXPECT_EQ(Rows(holes, a), "0008,0060:1 0010,0010:1 7FE0,0010:1 ");
    EXPECT_EQ(Rows(List{}, holes), "0008,0060:2 0010,0010:2 7FE0,0010:2 ");
    EXPECT_EQ(Rows(List{""}, List{}), "");
}

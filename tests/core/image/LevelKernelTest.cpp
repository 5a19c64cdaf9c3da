#include "LevelKernel.h"
#include "MCImageDetail.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Window
{
    bool bSigned;
    int64_t low, high;
    bool mustRunInLanes;
};

// Every word of the 16-bit range, twice over with an odd start so loads are unaligned and the
// lengths leave tails of every size.
TEST(LevelKernel, LanesGiveTheTablesLevelForEveryWord)
{
    const Window windows[] = {
        {false, 701, 1500, true},     // a CT window
        {true, -160, 240, true},      // signed soft tissue
        {false, 0, 510, true},        // levels that land exactly on a half
        {false, 100, 114, true},      // spans whose nearest scale misses a level
        {true, -500, -418, true},
        {false, 0, 1, true},          {true, -2, 1, true},
        {false, 0, 65535, false},     // the widest: lanes or the table, whichever holds
        {true, -32768, 32767, false}, {false, 65000, 65535, true}, {true, -32768, -32000, true},
        {true, 32000, 32767, true},   {false, 40000, 40001, true},
    };
    std::vector<unsigned char> words(2 * 65536 + 1);
    for (uint32_t w = 0; w < 65536; ++w)
        mcimage::StoreU16(words.data() + 1 + 2 * w, uint16_t(w));
    for (const Window& win : windows)
    {
        SCOPED_TRACE(::testing::Message() << win.bSigned << " " << win.low << ".." << win.high);
        const LevelKernel kernel(win.bSigned, win.low, win.high);
        if (win.mustRunInLanes)
        {
            EXPECT_TRUE(kernel.Usable());
        }
        if (!kernel.Usable()) continue;
        const std::vector<uint8_t> table = mcimage::MakeLevelTable16(win.bSigned, {win.low, win.high});
        for (bool narrow : {false, true})
            for (uint64_t start : {uint64_t(0), uint64_t(65536 - 77)})
            {
                const uint64_t n = 65536 - start;
                std::vector<unsigned char> out(n + 1, 0xA5);
                const unsigned char* in = words.data() + 1 + 2 * start;
                narrow ? kernel.MapNarrow(in, out.data(), n) : kernel.Map(in, out.data(), n);
                int wrong = 0;
                for (uint64_t k = 0; k < n; ++k)
                    if (out[k] != table[start + k] && ++wrong <= 3)
                        ADD_FAILURE() << "word " << start + k << ": " << int(out[k]) << " not " << int(table[start + k]);
                EXPECT_EQ(out[n], 0xA5) << "wrote past the end";
            }
    }
    // Bounds outside the words' range or the wrong way round are left to the table.
    EXPECT_FALSE(LevelKernel(false, -1, 100).Usable());
    EXPECT_FALSE(LevelKernel(true, 0, 40000).Usable());
    EXPECT_FALSE(LevelKernel(true, 10, 10).Usable());
    EXPECT_FALSE(LevelKernel(true, 11, 10).Usable());
}
} // namespace

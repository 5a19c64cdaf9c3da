/*
 * Checks MCImage's flips, turns, crops, canvas changes, merges and free rotations. Most tests
 * build a small image, call a static function that returns a new buffer, hold that in a Buffer so
 * it is freed, and compare pixels and header values. The quarter turns and flips are also compared
 * with ImageMagick, with ToPnm and FromPnm carrying pixels to and from its files. Member forms
 * work on the image itself, and for those the tests also check that a refused operation leaves it
 * as it was.
 */
#include "ImageTestUtil.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace imagetest;

namespace
{
// Result buffers are released with free, not delete. Wrapping a call that should return null costs
// nothing, since unique_ptr skips the deleter then, and it avoids a leak if a buffer does come
// back.
struct Freed
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

uint32_t W(unsigned char* lp)
{
    return MCImage::GetWidth(lp);
}
uint32_t H(unsigned char* lp)
{
    return MCImage::GetHeight(lp);
}

// A pixel's value is its index modulo 256, so the value at (x, y) is y * w + x while that stays
// below 256. Tests use this to work out where a pixel came from.
std::unique_ptr<MCImage> Ramp8(unsigned w, unsigned h)
{
    std::vector<uint8_t> px(size_t(w) * h);
    for (size_t k = 0; k < px.size(); ++k)
        px[k] = uint8_t(k);
    return std::make_unique<MCImage>(px.data(), w, h, 8, false, 0, 0, 128, 256);
}

// The range is passed as 0, 0 and then computed from the pixels, so later checks of minimum and
// maximum start from true values. The window is fixed at 100/200.
std::unique_ptr<MCImage> Values16(std::vector<short> v, unsigned w, unsigned h, bool bSigned)
{
    auto image = std::make_unique<MCImage>(v.data(), bSigned, w, h, 0, 0, 100, 200);
    image->CalculateMinMaxValues();
    return image;
}

// For 16-bit buffers whose rows have no padding. Bytes are stored low first, and the sign comes
// from the header: FF FF reads as -1 in a signed image and as 65535 otherwise.
int Value16(unsigned char* lp, unsigned x, unsigned y)
{
    const unsigned char* p = MCImage::GetImageBits(lp) + (size_t(y) * W(lp) + x) * 2;
    const int v = p[0] | p[1] << 8;
    return MCImage::IsSigned(lp) ? int(int16_t(v)) : v;
}

// Binary PGM or PPM of an 8-bit grey, 16-bit grey or 24-bit image; PNM samples are big-endian.
std::string ToPnm(unsigned char* lp)
{
    // PNM rows have no padding, so this works only while the line width is exactly the bytes of
    // one row, as with 7 pixels of 3 bytes giving 21.
    const unsigned bits = MCImage::GetImageBitCount(lp);
    std::ostringstream out;
    out << (bits == 24 ? "P6" : "P5") << "\n"
        << W(lp) << " " << H(lp) << "\n"
        << (bits == 16 ? 65535 : 255) << "\n";
    std::string s = out.str();
    const unsigned char* p = MCImage::GetImageBits(lp);
    const size_t n = size_t(MCImage::GetLineWidth(lp)) * H(lp);
    // Each 16-bit step writes the second byte before the first, turning our low-first order into
    // the file's high-first order.
    for (size_t k = 0; k < n; k += (bits == 16 ? 2 : 1))
        if (bits == 16)
            s += char(p[k + 1]), s += char(p[k]);
        else
            s += char(p[k]);
    return s;
}

// The pixel bytes of a PNM file in our layout, with its size.
bool FromPnm(const std::string& file, unsigned& w, unsigned& h, std::vector<uint8_t>& bytes)
{
    // Samples are not rescaled by maxval, so the comparison needs a file written with the same
    // maxval as ToPnm used.
    std::istringstream in(file);
    std::string magic;
    unsigned maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
    // pixels that happen to have the value 10 or 32.
    in.get();
    if (!in || (magic != "P5" && magic != "P6")) return false;
    // Stream buffer iterators do not skip whitespace, so each pixel byte is kept.
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.assign(rest.begin(), rest.end());
    if (maxval > 255)
        for (size_t k = 0; k + 1 < bytes.size(); k += 2)
            std::swap(bytes[k], bytes[k + 1]);
    return true;
}
} // namespace

TEST(MCImageGeometry, FlipsAndQuarterTurnsMatchImageMagick)
{
    if (!testsupport::HaveProgram("convert")) GTEST_SKIP() << "convert missing";
    testsupport::TempDir dir;
    // Sides that differ show a turn that forgets to swap them, and odd lengths leave a middle row
    // and column that a flip must keep in place.
    const unsigned w = 7, h = 5;
    auto noise = Noise<uint8_t>(w * h * 3, 7);
    MCImage grey8(noise.data(), w, h, 8, false, 0, 0, 128, 256);
    std::vector<short> v16(w * h);
    // Each value joins two neighbouring noise bytes. Many exceed 32767, which is why the image is
    // created unsigned, matching the unsigned samples of a PGM file.
    for (size_t k = 0; k < v16.size(); ++k)
        v16[k] = short(noise[k] << 8 | noise[k + 1]);
    MCImage grey16(v16.data(), false, w, h, 0, 0, 0, 0);
    MCImage rgb(noise.data(), w, h, 24, false, 0, 255, 128, 256);

    // ours is a plain function pointer. The lambdas below capture nothing, so they convert to it
    // and can fix the direction argument of Rotate90Degrees.
    struct Op
    {
        const char* name;
        std::vector<std::string> args;
        unsigned char* (*ours)(unsigned char*);
    };
    // ImageMagick turns clockwise for positive angles, so 90 is paired with direction 1 and -90
    // with direction 0.
    const Op ops[] = {
        {"flop", {"-flop"}, MCImage::FlipHorizontally},
        {"flip", {"-flip"}, MCImage::FlipVertically},
        {"cw", {"-rotate", "90"}, [](unsigned char* lp) { return MCImage::Rotate90Degrees(lp, 1); }},
        {"ccw", {"-rotate", "-90"}, [](unsigned char* lp) { return MCImage::Rotate90Degrees(lp, 0); }},
        {"half", {"-rotate", "180"}, MCImage::Rotate180Degrees},
    };
    for (MCImage* image : {&grey8, &grey16, &rgb})
        for (const Op& op : ops)
        {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(image->GetImageBitCount()));
            // convert picks the output format from the file extension, so it must match the kind
            // of image or FromPnm would read a different layout.
            const std::string ext = image->GetImageBitCount() == 24 ? ".ppm" : ".pgm";
            const std::string in = dir.File("in" + ext), out = dir.File("out" + ext);
            ASSERT_TRUE(testsupport::WriteWholeFile(in, ToPnm(image->GetImage())));
            std::vector<std::string> argv{"convert", in};
            argv.insert(argv.end(), op.args.begin(), op.args.end());
            argv.push_back(out);
            ASSERT_EQ(testsupport::Run(argv).exitCode, 0);
            unsigned tw = 0, th = 0;
            std::vector<uint8_t> expected;
            ASSERT_TRUE(FromPnm(testsupport::ReadWholeFile(out), tw, th, expected));
            Buffer ours(op.ours(image->GetImage()));
            ASSERT_TRUE(ours);
            // The sizes are checked as well as the bytes because a 5 x 7 and a 7 x 5 image have
            // equally many.
            EXPECT_EQ(W(ours.get()), tw);
            EXPECT_EQ(H(ours.get()), th);
            EXPECT_EQ(Bits(ours.get(), expected.size()), expected);
            EXPECT_EQ(MCImage::GetImageBitCount(ours.get()), image->GetImageBitCount());
        }
}

TEST(MCImageGeometry, TurnsAndFlipsComeBackAndKeepTheKind)
{
    // 3 x 2: a b c / d e f.
    uint8_t px[] = {1, 2, 3, 4, 5, 6};
    MCImage image(px, 3, 2, 8, false, 0, 0, 128, 256);
    Buffer cw(MCImage::Rotate90Degrees(image.GetImage(), 1));
    Buffer ccw(MCImage::Rotate90Degrees(image.GetImage(), 0));
    EXPECT_EQ(W(cw.get()), 2u);
    EXPECT_EQ(H(cw.get()), 3u);
    // Clockwise, the left column read upwards becomes the top row: 4 1 / 5 2 / 6 3.
    // Counter-clockwise, the right column read downwards does: 3 6 / 2 5 / 1 4.
    EXPECT_EQ(Bits(cw.get(), 6), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(Bits(ccw.get(), 6), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));

    // 0xFFFFFFFF and 70000 do not fit into 16 bits, so a turn that moves less than the full four
    // bytes of a pixel would show.
    unsigned values[] = {1, 0xFFFFFFFFu, 7, 70000};
    MCImage grey32(values, 2, 2, false, 0, 0, 0, 0);
    Buffer half(MCImage::Rotate180Degrees(grey32.GetImage()));
    EXPECT_EQ(MCImage::GetFileMode(half.get()), unsigned(MCImage::kMode32BitGray));
    // Flipping both ways must equal a half turn. The nested Buffer temporaries live until the end
    // of the full expression, so the first flipped buffer is still valid while the second flip
    // reads it.
    EXPECT_EQ(
        Bits(half.get(), 16),
        Bits(
            Buffer(MCImage::FlipVertically(Buffer(MCImage::FlipHorizontally(grey32.GetImage())).get())).get(),
            16));

    auto noise = Noise<uint8_t>(5 * 4 * 3, 3);
    MCImage rgb(noise.data(), 5, 4, 24, false, 0, 255, 128, 256);
    const auto before = Bits(rgb, noise.size());
    // The size alternates between 5 x 4 and 4 x 5, so each turn starts from the result of the one
    // before, including its swapped sides.
    for (int turn = 0; turn < 4; ++turn)
        ASSERT_TRUE(rgb.Rotate90Degrees(1));
    EXPECT_EQ(Bits(rgb, noise.size()), before);
    // Each operation is its own inverse and is applied twice. The chain stops at the first
    // failure.
    ASSERT_TRUE(rgb.FlipHorizontally() && rgb.FlipHorizontally() && rgb.Rotate180Degrees() &&
                rgb.Rotate180Degrees());
    EXPECT_EQ(Bits(rgb, noise.size()), before);
}

TEST(MCImageGeometry, CropCutsAtEdgesAndRefusesOriginsOutside)
{
    auto image = Ramp8(10, 6);
    struct Case
    {
        unsigned x, y, w, h;
        unsigned ew, eh; // 0: null
    };
    // From (8, 4), only 10 - 8 = 2 columns and 6 - 4 = 2 rows are left. The rows with 0xFFFFFFFF
    // guard against wrapping: 1 + 0xFFFFFFFF is 0 in 32 bits, so an end computed that way would
    // look as if it lay inside. As a size this value is cut to what remains, 9 x 5, and as an
    // origin it is refused.
    const Case cases[] = {
        {0, 0, 10, 6, 10, 6},        {2, 1, 3, 2, 3, 2},  {8, 4, 5, 5, 2, 2},
        {9, 5, 1, 1, 1, 1},          {10, 0, 1, 1, 0, 0}, {0, 6, 1, 1, 0, 0},
        {0xFFFFFFFF, 0, 1, 1, 0, 0}, {3, 3, 0, 2, 0, 0},  {1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 9, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        Buffer out(MCImage::Crop(image->GetImage(), c.x, c.y, c.w, c.h));
        if (!c.ew)
        {
            EXPECT_FALSE(out);
            continue;
        }
        ASSERT_TRUE(out);
        ASSERT_EQ(W(out.get()), c.ew);
        ASSERT_EQ(H(out.get()), c.eh);
        // Ramp8 is 10 wide here, so the source pixel is y * 10 + x and each copied pixel tells
        // where it was taken from.
        for (unsigned y = 0; y < c.eh; ++y)
            for (unsigned x = 0; x < c.ew; ++x)
                ASSERT_EQ(MCImage::GetImageBits(out.get())[y * c.ew + x], uint8_t((c.y + y) * 10 + c.x + x));
    }
    // Inclusive rectangles; inverted or negative ones are refused.
    Buffer one(MCImage::Crop(image->GetImage(), _RECT{4, 2, 4, 2}));
    ASSERT_TRUE(one);
    EXPECT_EQ(W(one.get()) * H(one.get()), 1u);
    EXPECT_EQ(MCImage::GetImageBits(one.get())[0], 24);
    EXPECT_FALSE(Buffer(MCImage::Crop(image->GetImage(), _RECT{5, 0, 4, 3})));
    EXPECT_FALSE(Buffer(MCImage::Crop(image->GetImage(), _RECT{-1, 0, 4, 3})));

    // Flags: 8-bit results drop MONOCHROME1 and keep the palette, 16-bit results carry both flags.
    image->SetMono1(true);
    image->GetImagePalette()[7] = tagINVRGBQUAD{1, 2, 3, 0};
    Buffer c8(MCImage::Crop(image->GetImage(), 1, 1, 2, 2));
    EXPECT_FALSE(MCImage::IsMonochrome1(c8.get()));
    EXPECT_EQ(MCImage::GetImagePalette(c8.get())[7].rgbBlue, 3);
    EXPECT_EQ(MCImage::GetWindowCenter(c8.get()), 128);
    auto s16 = Values16({-5, 7, 9, -3}, 2, 2, true);
    s16->SetMono1(true);
    // Takes the lower row, 9 and -3. The source range is -5 to 9, so a minimum of -3 shows that
    // the range is computed again from the cropped pixels, while the window is carried over.
    Buffer c16(MCImage::Crop(s16->GetImage(), 0, 1, 2, 1));
    EXPECT_TRUE(MCImage::IsMonochrome1(c16.get()));
    EXPECT_TRUE(MCImage::IsSigned(c16.get()));
    EXPECT_EQ(MCImage::GetMinValue(c16.get()), -3);
    EXPECT_EQ(MCImage::GetMaxValue(c16.get()), 9);
    EXPECT_EQ(MCImage::GetWindowWidth(c16.get()), 200u);
}

// A refused member operation returns false and must leave the object usable with its old buffer.
// The 1-bit image is refused for its depth and the 8-bit one for its arguments, such as an origin
// at column 4 of 4, a zero canvas width or an interpolation code of 7.
TEST(MCImageGeometry, FailedMemberOperationsKeepTheImage)
{
    uint8_t bits[8] = {};
    MCImage oneBit(bits, 8, 1, 1, false, 0, 255, 0, 0);
    const unsigned size = oneBit.GetImageSize();
    EXPECT_FALSE(oneBit.Crop(_RECT{0, 0, 0, 0}));
    EXPECT_FALSE(oneBit.Rotate90Degrees(1));
    EXPECT_FALSE(oneBit.Resize(4, 4, 0));
    EXPECT_EQ(oneBit.GetImageSize(), size);
    ASSERT_NE(oneBit.GetImage(), nullptr);

    auto image = Ramp8(4, 3);
    const auto before = Bits(*image, 12);
    EXPECT_FALSE(image->Crop(4, 0, 1, 1));
    EXPECT_FALSE(image->Resize(1, 5, 1));
    EXPECT_FALSE(image->Resize(8, 8, 3));
    EXPECT_FALSE(image->CanvasSize(0, 3, 4));
    EXPECT_FALSE(image->Rotate(30, 1, 7, 0));
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(Bits(*image, 12), before);
}

TEST(MCImageGeometry, CanvasSizePlacesByAnchor)
{
    // One row of 10: which old columns survive, and where, for each width and anchor.
    struct Case
    {
        unsigned width;
        int anchor;
        int firstOld; // old column at the first copied place
        int firstNew; // where it lands
    };
    // Anchor 0 holds the left edge, 2 the right edge, and 1, 4 and 7 the middle. A centred change
    // puts half of the difference, rounded down, on the left: 13 - 10 = 3 adds one column on the
    // left and two on the right, and 10 - 7 = 3 cuts one on the left and two on the right. A
    // difference of 1 leaves the left side alone.
    const Case cases[] = {
        {13, 4, 0, 1}, {7, 4, 1, 0}, {9, 4, 0, 0},  {13, 0, 0, 0}, {13, 2, 0, 3},
        {7, 2, 3, 0},  {7, 0, 0, 0}, {10, 8, 0, 0}, {11, 7, 0, 0}, {12, 1, 0, 1},
    };
    std::vector<uint8_t> row(10);
    for (int k = 0; k < 10; ++k)
        row[k] = uint8_t(100 + k);
    MCImage image(row.data(), 10, 1, 8, false, 0, 0, 128, 256);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " anchor " + std::to_string(c.anchor));
        Buffer out(MCImage::CanvasSize(image.GetImage(), c.width, 1, c.anchor));
        ASSERT_TRUE(out);
        ASSERT_EQ(W(out.get()), c.width);
        const unsigned char* p = MCImage::GetImageBits(out.get());
        const int copied = int(std::min(10u, c.width));
        for (int x = 0; x < int(c.width); ++x)
        {
            // For width 13 and anchor 4, x = 1 maps to old column 0 and x = 10 to column 9. Places
            // outside the copied run are border and must be 0.
            const int old = x - c.firstNew + c.firstOld;
            const bool inside = x >= c.firstNew && x < c.firstNew + copied;
            EXPECT_EQ(p[x], inside ? 100 + old : 0) << x;
        }
    }
    // Vertical anchors: 10 rows to 13 with anchor 4 put one row on top and two below.
    MCImage column(row.data(), 1, 10, 8, false, 0, 0, 128, 256);
    Buffer tall(MCImage::CanvasSize(column.GetImage(), 1, 13, 4));
    EXPECT_EQ(MCImage::GetImageBits(tall.get())[0], 0);
    EXPECT_EQ(MCImage::GetImageBits(tall.get())[1], 100);
    EXPECT_EQ(MCImage::GetImageBits(tall.get())[11], 0);

    // Anchors outside 0..8 give an unchanged copy, whatever the size asked for.
    for (int anchor : {9, -1})
    {
        Buffer same(MCImage::CanvasSize(image.GetImage(), 20, 20, anchor));
        ASSERT_TRUE(same);
        EXPECT_EQ(W(same.get()), 10u);
        EXPECT_EQ(Bits(same.get(), 10), row);
    }

    // Grey borders take the header minimum; the result range is recomputed.
    auto s16 = Values16({-1000, 500, 20, 30}, 2, 2, true);
    // Growing 2 x 2 to 4 x 4 in the middle moves the old block to (1, 1), so 500 goes from (1, 0)
    // to (2, 1). The corners are border.
    Buffer grown(MCImage::CanvasSize(s16->GetImage(), 4, 4, 4));
    EXPECT_EQ(Value16(grown.get(), 0, 0), -1000);
    EXPECT_EQ(Value16(grown.get(), 3, 3), -1000);
    EXPECT_EQ(Value16(grown.get(), 2, 1), 500);
    unsigned v32[] = {5, 6};
    // The header minimum of -7 is lower than both pixels, so finding -7 in the border shows that
    // it came from the header and not from a scan.
    MCImage g32(v32, 2, 1, true, -7, 6, 0, 0);
    Buffer grown32(MCImage::CanvasSize(g32.GetImage(), 3, 1, 0));
    int32_t corner;
    // Offset 8 is the third pixel of four bytes, the added column. memcpy reads it without
    // assuming that the address is aligned.
    std::memcpy(&corner, MCImage::GetImageBits(grown32.get()) + 8, 4);
    EXPECT_EQ(corner, -7);
}

TEST(MCImageGeometry, MergePastesClipsAndRefusesOtherKinds)
{
    auto base = Ramp8(150, 30);
    std::vector<uint8_t> stamp(50 * 20, 7);
    MCImage pasted(stamp.data(), 50, 20, 8, false, 0, 0, 128, 256);
    // The 50 columns end exactly at the right edge, 100 + 50 = 150, so this paste needs no
    // clipping.
    Buffer merged(MCImage::Merge(base->GetImage(), pasted.GetImage(), 100, 0));
    ASSERT_TRUE(merged);
    const unsigned char* p = MCImage::GetImageBits(merged.get());
    const unsigned char* b = base->GetImageBits();
    for (unsigned y = 0; y < 30; ++y)
        for (unsigned x = 0; x < 150; ++x)
            ASSERT_EQ(p[y * 150 + x], (x >= 100 && y < 20) ? 7 : b[y * 150 + x]) << x << "," << y;

    // Past the right and bottom edges only the part inside is written; the second coordinate moves down.
    Buffer clipped(MCImage::Merge(base->GetImage(), pasted.GetImage(), 120, 25));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(MCImage::GetImageBits(clipped.get())[29 * 150 + 149], 7);
    EXPECT_EQ(MCImage::GetImageBits(clipped.get())[24 * 150 + 149], b[24 * 150 + 149]);
    // A paste that starts beyond the right edge is not an error: the result is an unchanged copy,
    // not null.
    Buffer outside(MCImage::Merge(base->GetImage(), pasted.GetImage(), 150, 0));
    EXPECT_EQ(Bits(outside.get(), 150 * 30), Bits(*base, 150 * 30));

    // A 16-bit image cannot be pasted into an 8-bit one. The static form gives null, and the
    // member form gives false and keeps the 8-bit image.
    auto wide = Values16(std::vector<short>(60 * 2, 1), 60, 2, false);
    EXPECT_FALSE(Buffer(MCImage::Merge(base->GetImage(), wide->GetImage(), 0, 0)));
    EXPECT_FALSE(base->Merge(wide.get(), 0, 0));
    EXPECT_EQ(base->GetImageBitCount(), 8);

    // The panoramic strip: widen the first frame, paste the next at the running width.
    auto left = Values16({1, 2, 3, 4}, 2, 2, false);
    auto right = Values16({300, 301, 302, 303}, 2, 2, false);
    // Anchor 0 keeps the old columns on the left and opens two new ones. The second frame goes
    // there at x = 2, so its last value, 303, ends up at (3, 1) and raises the maximum from 4.
    ASSERT_TRUE(left->CanvasSize(4, 2, 0));
    ASSERT_TRUE(left->Merge(right.get(), 2, 0));
    EXPECT_EQ(Value16(left->GetImage(), 3, 1), 303);
    EXPECT_EQ(left->GetMaxValue(), 303);
}

// On a grey image a layer pixel is turned to grey and scaled by the image maximum, so white gives
// 2000 and red gives 76 * 2000 / 255 = 596. Black layer pixels count as empty and leave the image
// alone.
TEST(MCImageGeometry, MergeAnnotatedBurnsNonBlackLayerPixels)
{
    auto s16 = Values16({-1000, 0, 100, 2000}, 2, 2, true);
    std::vector<uint8_t> black(2 * 2 * 3, 0), layer = black;
    layer[0] = layer[1] = layer[2] = 255; // white at (0, 0)
    layer[9] = 255;                       // red at (1, 1): grey 76
    MCImage blackLayer(black.data(), 2, 2, 24, false, 0, 255, 128, 256);
    MCImage whiteLayer(layer.data(), 2, 2, 24, false, 0, 255, 128, 256);

    Buffer same(MCImage::MergeAnnotated(s16->GetImage(), blackLayer.GetImage()));
    EXPECT_EQ(Bits(same.get(), 8), Bits(*s16, 8));
    Buffer burnt(MCImage::MergeAnnotated(s16->GetImage(), whiteLayer.GetImage()));
    EXPECT_EQ(Value16(burnt.get(), 0, 0), 2000);
    EXPECT_EQ(Value16(burnt.get(), 1, 1), 76 * 2000 / 255);
    EXPECT_EQ(Value16(burnt.get(), 1, 0), 0);
    // In MONOCHROME1 low values are shown bright, so the scale uses the minimum instead: white
    // burns -1000 and red 76 * -1000 / 255 = -298.
    s16->SetMono1(true);
    Buffer mono1(MCImage::MergeAnnotated(s16->GetImage(), whiteLayer.GetImage()));
    EXPECT_EQ(Value16(mono1.get(), 0, 0), -1000);
    EXPECT_EQ(Value16(mono1.get(), 1, 1), 76 * -1000 / 255);

    std::vector<uint8_t> rgb(12, 9);
    MCImage colour(rgb.data(), 2, 2, 24, false, 0, 255, 128, 256);
    // A colour image takes the layer's colour as it is, without scaling.
    Buffer painted(MCImage::MergeAnnotated(colour.GetImage(), whiteLayer.GetImage()));
    EXPECT_EQ(Bits(painted.get(), 12), (std::vector<uint8_t>{255, 255, 255, 9, 9, 9, 9, 9, 9, 255, 0, 0}));

    // Layers of another size or depth are refused rather than read past their end.
    MCImage small(layer.data(), 1, 2, 24, false, 0, 255, 128, 256);
    EXPECT_FALSE(Buffer(MCImage::MergeAnnotated(s16->GetImage(), small.GetImage())));
    EXPECT_FALSE(Buffer(MCImage::MergeAnnotated(colour.GetImage(), s16->GetImage())));
    EXPECT_FALSE(colour.MergeAnnotated(s16.get()));
    EXPECT_EQ(Bits(colour, 12), rgb);
}

TEST(MCImageGeometry, RotateByAngleNormalisesAndFillsTheCorners)
{
    auto noise = Noise<uint8_t>(6 * 4, 11);
    MCImage image(noise.data(), 6, 4, 8, false, 0, 0, 128, 256);
    unsigned char* lp = image.GetImage();
    // Compares whole buffers, header included. The sizes are checked first so that memcmp cannot
    // run past the shorter one.
    const auto same = [](unsigned char* a, unsigned char* b)
    {
        return a && b && MCImage::GetImageSize(a) == MCImage::GetImageSize(b) &&
               std::memcmp(a, b, MCImage::GetImageSize(a)) == 0;
    };
    Buffer cw(MCImage::Rotate90Degrees(lp, 1)), ccw(MCImage::Rotate90Degrees(lp, 0)),
        half(MCImage::Rotate180Degrees(lp));
    // Full turns reduce to angle 0 and must give back an identical copy, with no resampling.
    for (double a : {0.0, 360.0, 720.0})
        EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, a, 1, 1, 0)).get(), lp)) << a;
    // The third argument is the direction, 1 for clockwise. Right angles must match the exact
    // turns even when interpolation is asked for. -90 clockwise is 270 clockwise, which is a
    // quarter turn the other way, and with direction 0 the two signs cancel to a clockwise turn.
    EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, 90, 1, 2, 0)).get(), cw.get()));
    EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, 270, 1, 2, 0)).get(), ccw.get()));
    EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, -90, 1, 2, 0)).get(), ccw.get()));
    EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, -90, 0, 2, 0)).get(), cw.get()));
    EXPECT_TRUE(same(Buffer(MCImage::Rotate(lp, 180, 0, 0, 0)).get(), half.get()));
    EXPECT_FALSE(Buffer(MCImage::Rotate(lp, std::nan(""), 1, 0, 0)));

    // 45 and 135 degrees: the 141 x 141 bounding canvas with background corners, in every kind.
    std::vector<uint8_t> rgb(100 * 100 * 3, 200);
    MCImage colour(rgb.data(), 100, 100, 24, false, 0, 255, 128, 256);
    auto s16 = Values16(std::vector<short>(100 * 100, 500), 100, 100, true);
    // The bounding side is 100 * 1.414 = 141.4, cut to 141. 135 degrees needs the same canvas as
    // 45 but lies past the first quarter turn.
    for (double angle : {45.0, 135.0})
        for (int code : {0, 1, 2})
        {
            SCOPED_TRACE(std::to_string(angle) + " code " + std::to_string(code));
            Buffer c(MCImage::Rotate(colour.GetImage(), angle, 1, code, 0x00FF0000));
            ASSERT_TRUE(c);
            EXPECT_EQ(W(c.get()), 141u);
            EXPECT_EQ(H(c.get()), 141u);
            for (unsigned y : {0u, 140u})
                for (unsigned x : {0u, 140u})
                {
                    const unsigned char* p = MCImage::GetImageBits(c.get()) + (y * 141 + x) * 3;
                    // The lowest byte of the background colour is red and the third is blue, so
                    // 0x00FF0000 is stored as 0, 0, 255.
                    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 0, 255}));
                }
            EXPECT_EQ(MCImage::GetImageBits(c.get())[(70 * 141 + 70) * 3], 200);
            Buffer g(MCImage::Rotate(s16->GetImage(), angle, 0, code, 0x00FF0000));
            ASSERT_TRUE(g);
            // The 16-bit background is the colour's low two bytes; bicubic clamps it into the value range.
            EXPECT_EQ(Value16(g.get(), 0, 0), code == 2 ? 500 : 0);
            EXPECT_EQ(Value16(g.get(), 70, 70), 500);
        }
}

TEST(MCImageGeometry, InterpolatedRotationsStayInRangeAndPalettesStayExact)
{
    std::vector<short> v(40 * 30);
    auto noise = Noise<uint8_t>(v.size() * 2, 5);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = short(((noise[2 * k] << 8) | noise[2 * k + 1]) % 4001 - 2000);
    auto s16 = Values16(v, 40, 30, true);
    const int lo = s16->GetMinValue(), hi = s16->GetMaxValue();
    for (int code : {1, 2})
    {
        // The background is the minimum itself, passed as its 16-bit pattern (-2000 would be
        // 63536), so the filled corners also pass the range check below.
        Buffer r(MCImage::Rotate(s16->GetImage(), 33, 1, code, uint32_t(uint16_t(lo))));
        ASSERT_TRUE(r);
        for (unsigned y = 0; y < H(r.get()); ++y)
            for (unsigned x = 0; x < W(r.get()); ++x)
            {
                const int value = Value16(r.get(), x, y);
                ASSERT_TRUE(value >= lo && value <= hi) << value;
            }
    }
    // A colour palette is rotated by nearest neighbour whatever code is asked for.
    auto pal = Ramp8(9, 7);
    pal->GetImagePalette()[3] = tagINVRGBQUAD{255, 0, 0, 0};
    // Palette pixels are indexes, and averaging two of them would name an unrelated colour. Entry
    // 3 is made red so that the palette counts as colour. The results for codes 0 and 2 must then
    // agree in each byte, header included.
    Buffer nearest(MCImage::Rotate(pal->GetImage(), 20, 1, 0, 0));
    Buffer bicubic(MCImage::Rotate(pal->GetImage(), 20, 1, 2, 0));
    ASSERT_TRUE(nearest && bicubic);
    EXPECT_EQ(std::memcmp(nearest.get(), bicubic.get(), MCImage::GetImageSize(nearest.get())), 0);
}

// Frames that claim 65535 x 65535 pixels in a file of a kilobyte open to a message naming the claim.
// Each file is opened in a child process whose address space is held to 1 GiB, so that a request for
// the frame itself (4 GB) would fail there and show as a frame that "could not be decoded" instead;
// the child also reports the largest single request it made.
#include "AllocationWatch.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DeferredValue.h"
#include "Jpeg2000Picture.h"
#include "MCImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

const char* const kFileVariable = "QM_HOSTILE_FRAME_FILE";

std::string SelfPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

void ExpectNoHugeRequest(const std::string& out);

// What the child printed for each way of opening: "<way>: <problem>" lines.
std::string OpenInChild(const std::string& file)
{
    setenv(kFileVariable, file.c_str(), 1);
    const CommandResult r = Run({SelfPath(), "--gtest_filter=HostileFrameChild.Opens"});
    unsetenv(kFileVariable);
    EXPECT_EQ(r.exitCode, 0) << file << "\n" << r.out << r.err;
    ExpectNoHugeRequest(r.out);
    return r.out;
}

std::string Line(const std::string& out, const std::string& way);

// No request of a gibibyte or more, where the build lets the child watch.
void ExpectNoHugeRequest(const std::string& out)
{
    if (!allocationwatch::Available()) return;
    const std::string largest = Line(out, "largest");
    ASSERT_FALSE(largest.empty()) << out;
    EXPECT_LT(std::stoull(largest), uint64_t(1) << 30) << out;
}

std::string Line(const std::string& out, const std::string& way)
{
    const size_t at = out.find(way + ": ");
    if (at == std::string::npos) return {};
    const size_t end = out.find('\n', at);
    return out.substr(at + way.size() + 2,
                      end == std::string::npos ? std::string::npos : end - at - way.size() - 2);
}
} // namespace

// Runs only as the child of the tests below: opens the file every way a viewer does and prints what
// each says, under the address limit (ASan reserves terabytes of shadow, so it goes without).
TEST(HostileFrameChild, Opens)
{
    const char* file = getenv(kFileVariable);
    if (!file) GTEST_SKIP() << "run by HostileFrames as its child";
    if (!kAddressSanitizer)
    {
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    }
    allocationwatch::Start();
    struct Report
    {
        ~Report()
        {
            if (allocationwatch::Available()) std::cout << "largest: " << allocationwatch::Largest() << "\n";
        }
    } report;
    // A file whose private element holds a gigabyte: read, with the element left in the file, and its
    // bytes refused when asked for, since they would take more than half of the child's address space.
    if (std::string(file).ends_with("bomb.dcm"))
    {
        CDicomFile whole;
        std::cout << "whole read: " << (whole.ReadFile(CStringA(file), true) ? "yes" : "no") << "\n";
        std::cout << "whole image: " << (whole.GetImage(0) ? "yes" : "no") << "\n";
        CDicomTag* value = whole.GetTag(0x0009, 0x1010);
        std::cout << "deferred: " << (value && value->IsValueDeferred() ? "yes" : "no") << "\n";
        std::cout << "value: " << (value && value->GetData() ? "read" : "refused") << "\n";
        std::cout << "value problem: " << (const char*)DeferredValue::LastProblem() << "\n";
        CDicomHeader header;
        std::cout << "header read: " << (header.ReadHeader(CStringA(file), true) ? "yes" : "no") << "\n";
        std::cout << "header read problem: " << (const char*)header.GetReadProblem() << "\n";
        return;
    }
    // A deflated data set whose element claims more than the stream holds: every way of reading says
    // "yes" or "no" and the problem it gives.
    if (std::string(file).find("/deflated_") != std::string::npos)
    {
        auto report = [](const char* way, bool read, const CStringA& problem)
        { std::cout << way << ": " << (read ? "yes" : "no") << " | " << (const char*)problem << "\n"; };
        {
            CDicomFile whole;
            const bool read = whole.ReadFile(CStringA(file), true);
            report("claim whole", read, whole.GetReadProblem());
        }
        {
            CDicomFile lazy;
            const bool read = lazy.ReadFile(CStringA(file), false);
            report("claim lazy", read, lazy.GetReadProblem());
        }
        {
            CDicomHeader header;
            const bool read = header.ReadHeader(CStringA(file), true);
            report("claim header", read, header.GetReadProblem());
        }
        {
            CDicomHeader header;
            const bool read = header.ReadFile(CStringA(file), true);
            report("claim in memory", read, header.GetReadProblem());
        }
        {
            CDicomHeader checker;
            const bool read = checker.ReadFileChecker(CStringA(file));
            report("claim checker", read, checker.GetReadProblem());
        }
        return;
    }
    if (std::string(file).ends_with(".j2k"))
    {
        const std::string bytes = ReadWholeFile(file);
        std::unique_ptr<MCImage> image(DecodeJpeg2000Picture(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
        std::cout << "picture: " << (image ? "decoded" : "refused") << "\n";
        return;
    }
    // A whole read fails for want of an image, but says why.
    {
        CDicomFile whole;
        EXPECT_FALSE(whole.ReadFile(CStringA(file), true));
        std::cout << "whole: " << (const char*)whole.GetDecodeProblem() << "\n";
        std::cout << "whole read problem: " << (const char*)whole.GetReadProblem() << "\n";
    }
    {
        CDicomFile single;
        single.SetCreateSingleImage(true);
        EXPECT_FALSE(single.ReadFile(CStringA(file), true));
        std::cout << "single: " << (const char*)single.GetDecodeProblem() << "\n";
    }
    // The series loaders read the header and elements first and ask for the frame when it is shown.
    {
        CDicomFile lazy;
        const bool read = lazy.ReadFile(CStringA(file), false);
        std::cout << "lazy read: " << (read ? "yes" : "no") << "\n";
        if (read) EXPECT_EQ(lazy.GetImage(0), nullptr);
        std::cout << "lazy: " << (const char*)lazy.GetDecodeProblem() << "\n";
    }
    {
        CDicomHeader header;
        std::cout << "header read: " << (header.ReadHeader(CStringA(file), true) ? "yes" : "no") << "\n";
        std::cout << "header read problem: " << (const char*)header.GetReadProblem() << "\n";
    }
    {
        // The frame decoders themselves, as the encoders and the frame-by-frame opening call them.
        CDicomFile bare;
        if (!bare.ReadFile(CStringA(file), false)) return;
        unsigned char* out = nullptr;
        unsigned int size = 0;
        const bool decoded =
            bare.DecompressJPEGFrame(0, &out, size) || bare.DecompressJPEG_LSFrame(0, &out, size) ||
            bare.DecompressJPEG2000Frame(0, &out, size) || bare.DecompressRLEFrame(0, &out, size);
        free(out);
        std::cout << "frame: " << (decoded ? "decoded" : "refused") << "\n";
    }
}

TEST(HostileFrames, HugeClaimsOpenToAMessageNamingThem)
{
    TempDir dir;
    const CommandResult made = testsupport::Run(
        {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/hostile_frames.py", dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // JPEG 2000 has no floor of coded bytes, so the memory bound refuses it; the others are too short
    // for what they claim.
    const struct
    {
        const char* name;
        const char* why;
    } cases[] = {{"j2k", "one frame may take"},
                 {"jpeg", "cannot be coded in"},
                 {"jpegls", "cannot be coded in"},
                 {"rle", "cannot be coded in"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = OpenInChild(dir.File(std::string(c.name) + ".dcm"));
        for (const char* way : {"whole", "single", "lazy"})
        {
            const std::string problem = Line(out, way);
            EXPECT_NE(problem.find("frame 0 is not decoded: "), std::string::npos) << way << ": " << out;
            EXPECT_NE(problem.find("65535 x 65535 pixels of 1 sample of 8 bits"), std::string::npos)
                << way << ": " << problem;
            EXPECT_NE(problem.find(c.why), std::string::npos) << way << ": " << problem;
        }
        EXPECT_EQ(Line(out, "frame"), "refused");
    }
    // A picture file's code stream is held to the same bound, even where its caller allows more.
    EXPECT_EQ(Line(OpenInChild(dir.File("picture.j2k")), "picture"), "refused");
}

TEST(HostileFrames, ACodeStreamClaimingMoreThanTheHeaderIsRefusedBeforeDecoding)
{
    TempDir dir;
    const CommandResult made =
        testsupport::Run({kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/hostile_frames.py",
                          dir.Path(), "mismatch"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* name : {"j2k", "jpeg", "jpegls"})
    {
        SCOPED_TRACE(name);
        const std::string out = OpenInChild(dir.File(std::string(name) + ".dcm"));
        for (const char* way : {"whole", "single", "lazy"})
            EXPECT_NE(
                Line(out, way).find("code stream claims 65535 x 65535 pixels of 1 sample of 8 bits, where "
                                    "the header gives 64 x 64 pixels"),
                std::string::npos)
                << way << ": " << out;
        EXPECT_EQ(Line(out, "frame"), "refused");
    }
}

// A deflated data set of a megabyte that inflates to a gigabyte is refused within what one task may
// take, by the header read every listing makes and by the full read alike.
TEST(HostileFrames, ADeflateBombIsNotInflated)
{
    // Without the address limit the bound is the machine's own, hundreds of megabytes inflated four
    // times over: minutes under the sanitizer, where nothing about the bound itself differs.
    if (kAddressSanitizer) GTEST_SKIP() << "needs the address limit, which the sanitizer's shadow rules out";
    TempDir dir;
    const std::string bomb = dir.File("bomb.dcm");
    const CommandResult made = testsupport::MakeHostileFixture(testsupport::kDeflateBomb, {bomb});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The gigabyte is inflated past, never held, on any machine: both reads take the file with its image,
    // the element left in it, and asking for its bytes is refused by name (the child's address limit
    // makes that so wherever it runs).
    const std::string out = OpenInChild(bomb);
    EXPECT_EQ(Line(out, "whole read"), "yes") << out;
    EXPECT_EQ(Line(out, "whole image"), "yes") << out;
    EXPECT_EQ(Line(out, "deferred"), "yes") << out;
    EXPECT_EQ(Line(out, "value"), "refused") << out;
    EXPECT_TRUE(Line(out, "value problem")
                    .starts_with("The value of element (0009,1010) holds 1024 MB, more than may be read into "
                                 "memory here ("))
        << out;
    EXPECT_EQ(Line(out, "header read"), "yes") << out;
    EXPECT_EQ(Line(out, "header read problem"), "") << out;
}

// An element of a deflated data set that claims more than the stream holds (whatever the claim, and
// however much the stream inflates to) refuses the file at once in every read, with the element named,
// and the rest is never read again as implicit VR (where the zeros after the claim made millions of
// elements, minutes of work). Zeros with no claim at all end the data set as padding would.
TEST(HostileFrames, DeflatedClaimsPastTheDataAreRefusedWithTheirElement)
{
    TempDir dir;
    const CommandResult made = testsupport::Run(
        {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/deflate_claims.py", dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const struct
    {
        const char* name;
        const char* element;
    } cases[] = {{"un_fffffff0_1g", "(0011,1001)"}, {"un_3e9_3g", "(0011,1001)"},
                 {"un_past_64m", "(0011,1001)"},    {"un_fffffffe_0", "(0011,1001)"},
                 {"ob_fffffff0_1g", "(0011,1001)"}, {"lo_past_64m", "(0011,1001)"},
                 {"item_fffffff0_1g", "(FFFE,E000)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = OpenInChild(dir.File(std::string("deflated_") + c.name + ".dcm"));
        for (const char* way : {"claim whole", "claim lazy", "claim header", "claim in memory"})
        {
            const std::string line = Line(out, way);
            EXPECT_TRUE(line.starts_with(std::string("no | Element ") + c.element + " claims")) << way << ": " << out;
        }
        // The checker inflates the whole data set first: it stops at the claim, or at what it may hold.
        const std::string checked = Line(out, "claim checker");
        EXPECT_TRUE(checked.starts_with(std::string("no | Element ") + c.element + " claims") ||
                    checked.starts_with("no | The deflated data set inflates to more than "))
            << out;
    }
    const std::string out = OpenInChild(dir.File("deflated_zeros_1g.dcm"));
    EXPECT_EQ(Line(out, "claim header"), "yes | ") << out;
    EXPECT_EQ(Line(out, "claim in memory"), "yes | ") << out;
}

// A deflated data set cut short names no bound, whatever the reads make of it: its element claims more
// than its few compressed bytes could ever make, which is damage, not this machine's limit.
TEST(HostileFrames, ACutDeflatedDataSetNamesNoBound)
{
    TempDir dir;
    const std::string bomb = dir.File("bomb.dcm");
    const CommandResult made = testsupport::MakeHostileFixture(testsupport::kDeflateBomb, {bomb});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The first 4 KiB hold the meta group and the start of the private element's value: its claim is
    // within what those bytes could inflate to, so the read ends where the stream does.
    const std::string cut = dir.File("cut.dcm");
    {
        const std::string bytes = ReadWholeFile(bomb);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), 4096);
    }
    // It is refused as damaged: the claim is named against what the compressed bytes could make.
    const std::string damage = "Element (0009,1010) claims 1073741824 bytes at byte ";
    CDicomHeader header;
    EXPECT_FALSE(header.ReadHeader(CStringA(cut.c_str()), true));
    EXPECT_TRUE(std::string(header.GetReadProblem()).starts_with(damage)) << (const char*)header.GetReadProblem();
    EXPECT_EQ(std::string(header.GetReadProblem()).find("may inflate to here"), std::string::npos);
    CDicomFile whole;
    EXPECT_FALSE(whole.ReadFile(CStringA(cut.c_str()), true));
    EXPECT_TRUE(std::string(whole.GetReadProblem()).starts_with(damage)) << (const char*)whole.GetReadProblem();
}

// What the burning and composition tests share: their pydicom files, a measurer that knows points, and a
// recording canvas the composition draws on through the bitmap canvas factory.
#pragma once

#include "BitmapCanvas.h"
#include "CDicomFile.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline const testsupport::TempDir& BurnTestFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const auto r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/make_burn_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

// A number of burn_expected.json, which numpy and pydicom wrote beside the files; -1 when missing.
inline int BurnExpected(const std::string& key)
{
    std::ifstream in(BurnTestFiles().File("burn_expected.json"));
    std::stringstream json;
    json << in.rdbuf();
    const std::string s = json.str();
    const size_t at = s.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::stoi(s.substr(at + key.size() + 4));
}

inline std::unique_ptr<CDicomFile> LoadBurnFile(const char* name)
{
    auto file = std::make_unique<CDicomFile>();
    EXPECT_TRUE(file->ReadFile(CStringA(BurnTestFiles().File(std::string(name) + ".dcm").c_str()), true))
        << name;
    return file;
}

// Every character half an em wide, lines 5/4 em high; a font in points has 4/3 pixels a point (96 dpi).
class EmPointMeasurer : public ITextMeasurer
{
  public:
    static int Pixels(const GfxFont& font)
    {
        if (font.pointSize10 > 0) return font.pointSize10 * 96 / 720;
        return font.height < 0 ? -font.height : font.height;
    }
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override
    {
        const int px = Pixels(font);
        return CSize(static_cast<int>(text.size()) * px / 2, px * 5 / 4);
    }
};

// The calls of the last canvas the factory made, kept when that canvas ends.
inline std::vector<RecordingCanvas::Op>& LastBurntOps()
{
    static std::vector<RecordingCanvas::Op> ops;
    return ops;
}

class KeptRecordingCanvas : public RecordingCanvas
{
  public:
    KeptRecordingCanvas() : RecordingCanvas(Measurer()) {}
    ~KeptRecordingCanvas() override { LastBurntOps() = Ops(); }
    static EmPointMeasurer& Measurer()
    {
        static EmPointMeasurer measurer;
        return measurer;
    }
    static std::unique_ptr<ICanvas> Make(GfxBitmap&) { return std::make_unique<KeptRecordingCanvas>(); }
};

inline std::vector<RecordingCanvas::Op> OpsOfKind(const std::vector<RecordingCanvas::Op>& ops,
                                                  RecordingCanvas::Op::Kind kind)
{
    std::vector<RecordingCanvas::Op> out;
    for (const auto& op : ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

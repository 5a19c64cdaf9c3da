// Received data set bytes filed into a study database: whatever the bytes say, filing neither crashes
// nor puts a file or folder outside the image folder.
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "FuzzFolder.h"
#include "NSSQLServer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
std::string g_root;

bool Setup()
{
    const fs::path& base = FuzzFolder("fuzz_db_received");
    if (base.empty()) return false;
    fs::create_directories(base / "images");
    g_root = fs::canonical(base / "images").string() + "/";
    DatabaseSchema::CreateMainDatabase((base / "study.db").c_str());
    DNL_InitDBase((base / "study.db").c_str(), g_root.c_str());
    return true;
}

bool Inside(const std::string& path)
{
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    return !error && real.string().rfind(g_root, 0) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    if (!ready || size < 2) return 0;
    // The first byte picks the syntax the bytes are said to be in.
    static const char* const syntaxes[] = {"1.2.840.10008.1.2",   "1.2.840.10008.1.2.1",
                                           "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.4.50",
                                           "1.2.840.10008.1.2.5", ""};
    const char* syntax = syntaxes[data[0] % 6];
    auto* copy = static_cast<unsigned char*>(std::malloc(size - 1));
    std::memcpy(copy, data + 1, size - 1);
    MCNetData received;
    received.SetData(copy, (unsigned long)(size - 1));
    CDicomFile* header = nullptr;
    CStringA report;
    if (WriteFileToDatabase(nullptr, &received, syntax, header, report))
    {
        if (!header || !Inside(header->GetPathFileName().GetString())) std::abort();
        const std::string stored = header->GetPathFileName().GetString();
        delete header;
        fs::remove(stored);
    }
    return 0;
}

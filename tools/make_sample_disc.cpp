// Writes a sample patient disc with the core itself: CT (a phantom volume with a scout in its frame of
// reference, also JPEG lossless and JPEG 2000 coded), MR, an enhanced multi-frame MR, an RGB series,
// a classic multi-frame file and the DICOMDIR over all of them.
//
// Usage: make_sample_disc OUTPUT_FOLDER [--password TEXT]
#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "FrameLayout.h"
#include "Jpeg2000Codec.h"
#include "JpegCodec.h"
#include "TransferSyntaxUIDs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace TransferSyntaxUID;
// SOP Class UIDs from the DICOM standard. The class tells a reader which attributes to expect, so
// each one must fit what main puts into the image: the enhanced MR needs its functional groups,
// and the multi-frame class its frame count.
constexpr const char* kCTImage = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kMRImage = "1.2.840.10008.5.1.4.1.1.4";
constexpr const char* kEnhancedMRImage = "1.2.840.10008.5.1.4.1.1.4.1";
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kMultiFrameByteSC = "1.2.840.10008.5.1.4.1.1.7.2";

// A DICOM UID has at most 64 characters; the 65th byte keeps the text terminated.
std::string NewUID()
{
    char uid[65] = {};
    CDicom::GenerateUniqueIdentifier(uid, CStringA());
    return uid;
}

// Formats a value for a decimal string element, which may hold 16 characters. Six significant
// digits stay below that even with a sign and an exponent, and whole numbers lose their point:
// -96.0 becomes "-96" and 157.5 stays "157.5".
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Makes a text element on the heap, which the caller has to pass on to Image::Add or into a
// Sequence. Many callers pass a temporary string, so this relies on the tag keeping its own copy
// of the bytes. Odd lengths are padded: "QM-0001" has 7 characters and is stored as 8 bytes.
CDicomTag* Text(unsigned short g, unsigned short e, const std::string& value)
{
    auto* tag = new CDicomTag(g, e, (unsigned int)value.size(),
                              reinterpret_cast<unsigned char*>(const_cast<char*>(value.data())));
    tag->ValidateTag(nullptr); // even length with the VR's padding
    return tag;
}

// Makes a 16-bit element from the bytes as they lie in memory, so the host must be little endian
// to match the transfer syntaxes used here. The address is that of the parameter and is dead after
// the return, so the tag has to copy it.
CDicomTag* Short(unsigned short g, unsigned short e, unsigned short value)
{
    return new CDicomTag(g, e, 2u, reinterpret_cast<unsigned char*>(&value));
}

// The same for a 64-bit floating-point element, under the same conditions.
CDicomTag* Double(unsigned short g, unsigned short e, double value)
{
    return new CDicomTag(g, e, 8u, reinterpret_cast<unsigned char*>(&value));
}

// A coded concept: value, scheme and meaning.
std::vector<CDicomTag*> Code(const std::string& value, const std::string& scheme, const std::string& meaning)
{
    return {Text(0x0008, 0x0100, value), Text(0x0008, 0x0102, scheme), Text(0x0008, 0x0104, meaning)};
}

// A sequence of undefined length whose items hold the given elements.
CDicomTag* Sequence(unsigned short g, unsigned short e, const std::vector<std::vector<CDicomTag*>>& items)
{
    auto* seq = new CDicomTag(g, e);
    seq->SetVR("SQ");
    // With an undefined length, delimiters mark the end of the sequence and of its items, so no
    // sizes have to be added up from nested contents.
    seq->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    for (const auto& elements : items)
    {
        // (FFFE,E000) is the item tag. An empty list of items skips this loop and leaves a
        // sequence without items, as used for (0040,0555) in the enhanced MR.
        auto* item = new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000);
        item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
        // Elements of an item stand in tag order.
        std::vector<CDicomTag*> sorted = elements;
        // Group and element are joined into one 32-bit key, so (0018,9073) compares as 0x00189073.
        // Callers may then list elements by topic: the shared groups of the enhanced MR name
        // (0028,9110) before (0020,9116), and the sort puts them right.
        std::sort(sorted.begin(), sorted.end(),
                  [](const CDicomTag* a, const CDicomTag* b)
                  {
                      return (uint32_t(a->GetGroup()) << 16 | a->GetElement()) <
                             (uint32_t(b->GetGroup()) << 16 | b->GetElement());
                  });
        for (CDicomTag* element : sorted)
            item->InsertTag(element);
        seq->InsertTag(item);
    }
    return seq;
}

// One data set under construction; Write makes it a Part 10 file.
class Image
{
  public:
    // Class and instance UID go into the data set and are also kept, because Write needs the same
    // two values for the meta header, and a reader expects both places to agree.
    Image(const char* sopClass, const std::string& sopInstance)
        : m_sopClass(sopClass), m_sopInstance(sopInstance)
    {
        Add(Text(0x0008, 0x0016, sopClass));
        Add(Text(0x0008, 0x0018, sopInstance));
    }
    // Takes over a tag made with new: the header keeps a copy and the original is deleted here.
    // The pointer must not be used afterwards.
    void Add(CDicomTag* tag)
    {
        m_header.AddTag(tag); // copies
        delete tag;
    }
    void Put(unsigned short g, unsigned short e, const std::string& value) { Add(Text(g, e, value)); }
    void PutShort(unsigned short g, unsigned short e, unsigned short value) { Add(Short(g, e, value)); }
    void Remove(unsigned short g, unsigned short e) { m_header.RemoveTag(g, e); }
    // Unlike Add, this hands the pointer itself to the header and does not delete it, so the whole
    // tree of items goes in without being copied here.
    void AddSequence(CDicomTag* seq) { m_header.InsertTag(seq, true); }

    // Native pixel data: the frames one after the other.
    void Native(const std::vector<uint8_t>& bytes, bool words)
    {
        auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
        // OW marks 16-bit words and OB single bytes; callers pass true for the CT and MR images
        // and false for the 8-bit ones.
        pixels->SetVR(words ? "OW" : "OB");
        // The frame needs a heap buffer of its own: AddFrame receives this pointer, and it is not
        // freed here.
        auto* buffer = static_cast<unsigned char*>(std::malloc(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        pixels->AddFrame(buffer, (unsigned int)bytes.size());
        CDicomTag* element = pixels;
        m_header.InsertTag(element, true);
    }

    // Encapsulated pixel data: an empty offset table, then one fragment per frame.
    void Encapsulated(const std::vector<std::vector<uint8_t>>& frames, const char* transferSyntax)
    {
        auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
        pixels->SetVR("OB");
        // Encapsulated pixel data has to be OB with undefined length, which is how a reader tells
        // it from native data.
        pixels->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
        // The first item is the Basic Offset Table. It must be there even when empty, or a reader
        // would take the first fragment for it.
        pixels->InsertTag(new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000));
        // Each frame is taken by value, so the padding byte added for an odd length does not
        // change the caller's data.
        for (auto frame : frames)
        {
            if (frame.size() % 2) frame.push_back(0);
            pixels->InsertTag(new CDicomTag(0xFFFE, 0xE000, (unsigned int)frame.size(), frame.data()));
        }
        CDicomTag* element = pixels;
        m_header.InsertTag(element, true);
        // The transfer syntax changes together with the pixel data, so that the meta header
        // written later names the coding that was really used.
        m_transferSyntax = transferSyntax;
    }

    // Finishes the data set and writes the file, creating its folder first. It belongs at the end:
    // the meta header takes the transfer syntax that Encapsulated may have set.
    bool Write(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        m_header.SetPreable(true);
        m_header.SetHasGroupLength(false);
        m_header.CreateMetaHeader(m_transferSyntax.c_str(), m_sopClass.c_str(), m_sopInstance.c_str());
        // The meta group keeps its length even where the data set has none.
        unsigned int zero = 0;
        // The group length goes in as a zero placeholder and is then computed by
        // UpdateGroupLengthField, so the rest of group 0002 has to exist before this point. The
        // tag may live on the stack because AddTag copies it.
        CDicomTag length(0x0002, 0x0000, 4u, reinterpret_cast<unsigned char*>(&zero));
        m_header.AddTag(&length);
        m_header.UpdateGroupLengthField(0x0002);
        return m_header.WriteFile(CStringA(path.c_str()));
    }

  private:
    CDicomHeader m_header;
    std::string m_sopClass, m_sopInstance;
    // The default suits Native; Encapsulated is the one place that changes it.
    std::string m_transferSyntax = kExplicitLittle;
};

// Values go into the elements as they are: the name as Family^Given, the birth date as YYYYMMDD.
struct Patient
{
    std::string name, id, birth, sex;
};

// The uid is drawn when the object is made, so images that share one Study object carry the same
// Study Instance UID and are grouped by it.
struct Study
{
    std::string uid = NewUID(), id, date, time, description, accession;
};

// An empty frameOfReference means that the images have no position in space; Common then writes
// other elements.
struct Series
{
    std::string uid = NewUID(), number, modality, description, frameOfReference;
};

// Writes the patient, study, series and equipment elements that the images share. Study, series
// and image get the same date and time. Elements with an empty value are present on purpose: DICOM
// wants some attributes to be there even when their value is unknown.
void Common(Image& im, const Patient& p, const Study& s, const Series& r, int instance)
{
    im.Put(0x0008, 0x0005, "ISO_IR 100");
    im.Put(0x0008, 0x0020, s.date);
    im.Put(0x0008, 0x0021, s.date);
    im.Put(0x0008, 0x0023, s.date);
    im.Put(0x0008, 0x0030, s.time);
    im.Put(0x0008, 0x0031, s.time);
    im.Put(0x0008, 0x0033, s.time);
    im.Put(0x0008, 0x0050, s.accession);
    im.Put(0x0008, 0x0060, r.modality);
    im.Put(0x0008, 0x0070, "Quillmere sample disc");
    im.Put(0x0008, 0x0080, "Sample Hospital");
    im.Put(0x0008, 0x0090, "Referrer^Rita");
    im.Put(0x0008, 0x1030, s.description);
    im.Put(0x0008, 0x103E, r.description);
    im.Put(0x0010, 0x0010, p.name);
    im.Put(0x0010, 0x0020, p.id);
    im.Put(0x0010, 0x0030, p.birth);
    im.Put(0x0010, 0x0040, p.sex);
    im.Put(0x0020, 0x000D, s.uid);
    im.Put(0x0020, 0x000E, r.uid);
    im.Put(0x0020, 0x0010, s.id);
    im.Put(0x0020, 0x0011, r.number);
    im.Put(0x0020, 0x0013, std::to_string(instance));
    im.Put(0x0020, 0x0012, "1");
    im.Put(0x0020, 0x0060, "");
    // Patient position makes sense for the scanner modalities, but not for the OT series of
    // photographs and cine.
    if (r.modality != "OT") im.Put(0x0018, 0x5100, "HFS");
    // An image with a frame of reference names it and adds an empty position reference indicator;
    // one without gets an empty patient orientation instead. Sharing the UID is what lets a viewer
    // relate the scout to the axial slices.
    if (!r.frameOfReference.empty())
    {
        im.Put(0x0020, 0x0052, r.frameOfReference);
        im.Put(0x0020, 0x1040, "");
    }
    else
        im.Put(0x0020, 0x0020, "");
}

// Describes single-channel pixels with the given number of stored bits. With 12 bits, a pixel
// takes 16 bits and the high bit is 11; with 8 bits, it takes 8 and the high bit is 7. The byte
// layout passed to Native has to match.
void Grey(Image& im, int rows, int columns, int bits, bool isSigned)
{
    im.PutShort(0x0028, 0x0002, 1);
    im.Put(0x0028, 0x0004, "MONOCHROME2");
    im.PutShort(0x0028, 0x0010, (unsigned short)rows);
    im.PutShort(0x0028, 0x0011, (unsigned short)columns);
    im.PutShort(0x0028, 0x0100, (unsigned short)(bits > 8 ? 16 : 8));
    im.PutShort(0x0028, 0x0101, (unsigned short)bits);
    im.PutShort(0x0028, 0x0102, (unsigned short)(bits - 1));
    im.PutShort(0x0028, 0x0103, isSigned ? 1 : 0);
}

// Writes the position of an axial image in millimetres. The slice location is simply z, which
// holds only while the slices are perpendicular to that axis; the scout, a coronal image, sets its
// own elements for this reason.
void Plane(Image& im, double x, double y, double z, const std::string& orientation, double spacing,
           double thickness)
{
    im.Put(0x0018, 0x0050, Number(thickness));
    im.Put(0x0020, 0x0032, Number(x) + "\\" + Number(y) + "\\" + Number(z));
    im.Put(0x0020, 0x0037, orientation);
    im.Put(0x0020, 0x1041, Number(z));
    im.Put(0x0028, 0x0030, Number(spacing) + "\\" + Number(spacing));
}

// The phantom in Hounsfield units: a water cylinder in air with a bone ring, a fat ellipse and
// contrast spheres, so windows, MPR and localiser lines have something to show.
constexpr int kSize = 128, kSlices = 64;
// In millimetres: 128 pixels of 1.5 span 192 across, and 64 slices of 2.5 span 160 along the body.
constexpr double kSpacing = 1.5, kThickness = 2.5;

// Later tests override earlier ones, so the order of the shapes matters. Outside radius 90 is air,
// and from 80 to 90 bone. The fat ellipse has half axes of 20 and 30 around (-25, 10). The spheres
// come last and replace whatever lies beneath them: the centre (30, -20, 80) gives 300, while the
// axis point (0, 0, 80) lies in none of the shapes and stays water at 0.
double PhantomHU(double x, double y, double z)
{
    const double r = std::hypot(x, y);
    if (r > 90) return -1000;
    double hu = 0;
    if (r > 80) hu = 700;
    if ((x + 25) * (x + 25) / 400 + (y - 10) * (y - 10) / 900 < 1) hu = -100;
    const double sphere = std::hypot(x - 30, y + 20, z - 80);
    if (sphere < 15) hu = 300;
    if (std::hypot(x - 5, y + 45, z - 40) < 8) hu = 1200;
    return hu;
}

std::vector<uint8_t> CTSlice(int slice)
{
    std::vector<uint8_t> bytes(size_t(kSize) * kSize * 2);
    const double z = slice * kThickness;
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
        {
            // Coordinates are taken at pixel centres, symmetric about the axis: column 0 is at (0
            // - 64 + 0.5) * 1.5 = -95.25 and column 127 at 95.25.
            const double x = (col - kSize / 2 + 0.5) * kSpacing, y = (row - kSize / 2 + 0.5) * kSpacing;
            // Outside the reconstruction circle the scanner's padding value, below air.
            const double hu = std::hypot(x, y) > 95 ? -2000 : PhantomHU(x, y, z);
            // Stored values are shifted by 1024, which the rescale intercept of -1024 takes back.
            // Water is stored as 1024 and air as 24, but the padding value -2000 becomes -976, so
            // the pixels must be declared signed.
            const int16_t stored = int16_t(std::lround(hu + 1024));
            // Low byte first, as the little endian transfer syntax wants: -976 is 0xFC30 and is
            // written as 30 FC.
            bytes[(size_t(row) * kSize + col) * 2] = uint8_t(stored & 0xFF);
            bytes[(size_t(row) * kSize + col) * 2 + 1] = uint8_t((uint16_t(stored) >> 8) & 0xFF);
        }
    return bytes;
}

// Used for the plain slices and for both compressed copies, so that the three describe the same
// geometry and value scale. The slice number fixes the position, independent of the instance
// number.
void CTImageAttributes(Image& im, int slice)
{
    im.Put(0x0008, 0x0008, "ORIGINAL\\PRIMARY\\AXIAL");
    Grey(im, kSize, kSize, 16, true);
    Plane(im, -kSize / 2 * kSpacing, -kSize / 2 * kSpacing, slice * kThickness, "1\\0\\0\\0\\1\\0", kSpacing,
          kThickness);
    im.Put(0x0018, 0x0060, "120");
    // Centre 40 and width 400 show about -160 to 240 HU, so fat, water and the 300 HU sphere can
    // be told apart.
    im.Put(0x0028, 0x1050, "40");
    im.Put(0x0028, 0x1051, "400");
    im.Put(0x0028, 0x1052, "-1024");
    im.Put(0x0028, 0x1053, "1");
    im.Put(0x0028, 0x1054, "HU");
}

// Returns its argument, so callers can fold it into ok. A failure is reported and the run goes on
// with the remaining files.
bool Check(bool ok, const std::string& what)
{
    if (!ok) std::fprintf(stderr, "make_sample_disc: could not write %s\n", what.c_str());
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: make_sample_disc OUTPUT_FOLDER [--password TEXT]\n"
                              "Writes a sample disc (a DICOMDIR and its images) into OUTPUT_FOLDER; with\n"
                              "--password the DICOMDIR is encrypted with TEXT.\n";
    // The folder is the one argument that is not an option; an option never names a folder to write.
    std::string out, password;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
        {
            std::fputs(usage, stdout);
            return 0;
        }
        // When --password is the last argument and has no text, this test fails and the next
        // branch rejects it as an unknown option. The text itself is taken unseen, so it may start
        // with a dash.
        if (a == "--password" && i + 1 < argc)
            password = argv[++i];
        else if (!a.empty() && a[0] == '-')
        {
            std::fprintf(stderr, "make_sample_disc: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
        else if (out.empty())
            out = a;
        else
        {
            std::fprintf(stderr, "make_sample_disc: one output folder only\n%s", usage);
            return 2;
        }
    }
    // This also catches an empty string given as the folder, since that leaves out empty.
    if (out.empty())
    {
        std::fputs(usage, stderr);
        return 2;
    }
    std::filesystem::create_directories(out);
    const std::string root = out + "/DICOM";
    bool ok = true;
    // Builds a path such as /P0001/S0001/SE0002/IM000001 below the DICOM folder. Each part has at
    // most eight capitals and digits, as file names in a DICOMDIR must.
    auto file = [&](int p, int s, int r, int i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/P%04d/S%04d/SE%04d/IM%06d", p, s, r, i);
        return root + name;
    };

    // Patient 1: CT study with a scout, the phantom volume and two compressed copies.
    const Patient ctPatient{"Phantom^Carla", "QM-0001", "19650412", "F"};
    Study ctStudy;
    ctStudy.id = "1001";
    ctStudy.date = "20250310";
    ctStudy.time = "091500";
    ctStudy.description = "CT Chest Phantom";
    ctStudy.accession = "ACC1001";
    // The four CT series share this one UID, so their positions are in the same coordinates.
    const std::string frameOfReference = NewUID();
    Series scout{NewUID(), "1", "CT", "Scout", frameOfReference};
    Series axial{NewUID(), "2", "CT", "Axial 2.5 mm", frameOfReference};
    Series jpeg{NewUID(), "3", "CT", "Axial JPEG lossless", frameOfReference};
    Series j2k{NewUID(), "4", "CT", "Axial JPEG 2000 lossless", frameOfReference};

    {
        // A coronal projection of the volume, in the volume's frame of reference.
        const int rows = kSlices * 2, columns = kSize;
        // Two rows per slice: 128 rows of 1.25 mm cover the same 160 mm as 64 slices of 2.5 mm.
        const double rowSpacing = kThickness / 2;
        std::vector<uint8_t> bytes(size_t(rows) * columns * 2);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
            {
                // Row 0 is the top of the image and has the highest z, 127 * 1.25 = 158.75; the
                // last row is at 0.
                const double x = (col - kSize / 2 + 0.5) * kSpacing, z = (rows - 1 - row) * rowSpacing;
                double sum = 0;
                // Sums one ray from front to back through 128 samples. The added 1000 makes air
                // count as 0, so a ray that misses the body gives 0.
                for (int k = 0; k < kSize; ++k)
                    sum += PhantomHU(x, (k - kSize / 2 + 0.5) * kSpacing, z) + 1000;
                // Twice the mean along the ray: water all the way would give 2000. The cap keeps
                // the value within the 12 bits declared below.
                const uint16_t v = uint16_t(std::min(4095.0, sum / kSize * 2));
                bytes[(size_t(row) * columns + col) * 2] = uint8_t(v & 0xFF);
                bytes[(size_t(row) * columns + col) * 2 + 1] = uint8_t(v >> 8);
            }
        Image im(kCTImage, NewUID());
        Common(im, ctPatient, ctStudy, scout, 1);
        im.Put(0x0008, 0x0008, "ORIGINAL\\PRIMARY\\LOCALIZER");
        Grey(im, rows, columns, 12, false);
        im.Put(0x0018, 0x0050, Number(rowSpacing));
        // The origin is the upper left corner, at the z of row 0. It agrees with the orientation
        // in the next line, whose columns run along -z; with only one of the two changed, the
        // lines a viewer draws for the slices would be upside down.
        im.Put(0x0020, 0x0032, Number(-kSize / 2 * kSpacing) + "\\0\\" + Number((rows - 1) * rowSpacing));
        im.Put(0x0020, 0x0037, "1\\0\\0\\0\\0\\-1");
        // Pixel spacing names the distance between rows first, here 1.25, and then the distance
        // between columns, 1.5.
        im.Put(0x0028, 0x0030, Number(rowSpacing) + "\\" + Number(kSpacing));
        im.Put(0x0018, 0x0060, "120");
        im.Put(0x0028, 0x1050, "1200");
        im.Put(0x0028, 0x1051, "2400");
        // The projection has no Hounsfield scale, so intercept 0 and slope 1 leave the stored
        // values as they are.
        im.Put(0x0028, 0x1052, "0");
        im.Put(0x0028, 0x1053, "1");
        im.Native(bytes, true);
        ok &= Check(im.Write(file(1, 1, 1, 1)), "the scout");
    }
    for (int slice = 0; slice < kSlices; ++slice)
    {
        Image im(kCTImage, NewUID());
        Common(im, ctPatient, ctStudy, axial, slice + 1);
        CTImageAttributes(im, slice);
        im.Native(CTSlice(slice), true);
        ok &= Check(im.Write(file(1, 1, 2, slice + 1)), "a CT slice");
    }
    // Every fourth slice again, coded losslessly: the viewers must show the same values.
    for (int n = 0; n < kSlices / 4; ++n)
    {
        // Copy n shows slice 4n: 16 images from slice 0 to slice 60. They are numbered 1 to 16 but
        // keep the position of their slice, so each copy lies where its original does.
        const int slice = n * 4;
        const std::vector<uint8_t> pixels = CTSlice(slice);
        // Kind 0 is JPEG lossless and kind 1 JPEG 2000. The same number selects the coder, the
        // series, the transfer syntax and the folder SE0003 or SE0004, so these choices must stay
        // in step.
        for (int kind = 0; kind < 2; ++kind)
        {
            std::vector<uint8_t> coded;
            if (kind == 0)
            {
                unsigned char* data = nullptr;
                size_t size = 0;
                if (!JPEG_Compress(pixels.data(), pixels.size(), kSize, kSize, 16, 0, &data, &size))
                    ok = false;
                // The coder's buffer is copied and then released with free. After a failure the
                // pointer may still be null, which skips the copy, and free accepts null.
                if (data) coded.assign(data, data + size);
                std::free(data);
            }
            else
            {
                FrameLayout layout;
                // The layout has to say the same as the Grey call in CTImageAttributes: 16 bits,
                // signed. Otherwise the decoded values, such as the padding of -976, would be read
                // differently.
                layout.rows = layout.columns = kSize;
                layout.bitsAllocated = 16;
                layout.bitsStored = 16;
                layout.isSigned = true;
                if (!Jpeg2000Encode(pixels.data(), pixels.size(), layout, 100, coded)) ok = false;
            }
            Image im(kCTImage, NewUID());
            Common(im, ctPatient, ctStudy, kind == 0 ? jpeg : j2k, n + 1);
            CTImageAttributes(im, slice);
            im.Encapsulated({coded}, kind == 0 ? kJpegLossless : kJ2kLossless);
            // When the coder gave nothing, the test for empty stops before Write, so no file
            // without pixels is written and the slice is reported as failed.
            ok &= Check(!coded.empty() && im.Write(file(1, 1, 3 + kind, n + 1)), "a compressed CT slice");
        }
    }

    // Patient 2: MR study with a slice series and an enhanced multi-frame file.
    const Patient mrPatient{"Phantom^Martin", "QM-0002", "19800101", "M"};
    Study mrStudy;
    mrStudy.id = "2001";
    mrStudy.date = "20250311";
    mrStudy.time = "140000";
    mrStudy.description = "MR Head Phantom";
    mrStudy.accession = "ACC2001";
    Series mr{NewUID(), "1", "MR", "T1 axial", NewUID()};
    // The enhanced file uses the frame of reference of the slice series, so both can be shown at
    // the same place.
    Series enhanced{NewUID(), "2", "MR", "T2 enhanced multi-frame", mr.frameOfReference};
    constexpr int kMR = 96, kMRSlices = 16;
    // Draws one slice of an ellipsoid head as 12-bit values. The contrast argument separates the
    // two series: 0 gives an even interior of 800, while 1 adds 4 for each pixel of distance from
    // (8, 0), so 30 pixels away gives 920.
    auto mrSlice = [&](int slice, double contrast)
    {
        std::vector<uint8_t> bytes(size_t(kMR) * kMR * 2);
        for (int row = 0; row < kMR; ++row)
            for (int col = 0; col < kMR; ++col)
            {
                // Slice 8 is the middle at z = 0; slice 0 lies at -24 and slice 15 at 21. The
                // positions written to the images use the same formula.
                const double x = col - kMR / 2 + 0.5, y = row - kMR / 2 + 0.5,
                             z = (slice - kMRSlices / 2) * 3.0;
                // A normalised radius: 1 is the surface of the ellipsoid with half axes 40, 45 and
                // 50. The outer tenth, above 0.9, becomes a darker shell of 300.
                const double r = std::sqrt(x * x / 1600 + y * y / 2025 + z * z / 2500);
                double v = r < 1 ? (r > 0.9 ? 300 : 800 + contrast * std::hypot(x - 8, y) * 4) : 0;
                // A round spot of radius 6 overrides the interior: 1500 with contrast 0, and 900
                // with contrast 1.
                if (std::hypot(x + 10, y - 5) < 6 && r < 1) v = 1500 - contrast * 600;
                const uint16_t stored = uint16_t(std::max(0.0, std::min(4095.0, v)));
                bytes[(size_t(row) * kMR + col) * 2] = uint8_t(stored & 0xFF);
                bytes[(size_t(row) * kMR + col) * 2 + 1] = uint8_t(stored >> 8);
            }
        return bytes;
    };
    for (int slice = 0; slice < kMRSlices; ++slice)
    {
        Image im(kMRImage, NewUID());
        Common(im, mrPatient, mrStudy, mr, slice + 1);
        im.Put(0x0008, 0x0008, "ORIGINAL\\PRIMARY\\M\\ND");
        Grey(im, kMR, kMR, 12, false);
        // 96 pixels of 2 mm are 192 mm wide, so the image starts at -96 in both directions.
        Plane(im, -kMR / 2 * 2.0, -kMR / 2 * 2.0, (slice - kMRSlices / 2) * 3.0, "1\\0\\0\\0\\1\\0", 2.0,
              3.0);
        im.Put(0x0018, 0x0020, "SE");
        im.Put(0x0018, 0x0021, "NONE");
        im.Put(0x0018, 0x0022, "");
        im.Put(0x0018, 0x0023, "2D");
        im.Put(0x0018, 0x0080, "500");
        im.Put(0x0018, 0x0081, "15");
        im.Put(0x0018, 0x0091, "1");
        im.Put(0x0028, 0x1050, "700");
        im.Put(0x0028, 0x1051, "1400");
        im.Native(mrSlice(slice, 0), true);
        ok &= Check(im.Write(file(2, 1, 1, slice + 1)), "an MR slice");
    }
    {
        Image im(kEnhancedMRImage, NewUID());
        Common(im, mrPatient, mrStudy, enhanced, 1);
        // Date and time joined give the DICOM date-time form, here 20250311140000. It is used for
        // the acquisition and again in each frame.
        const std::string acquired = mrStudy.date + mrStudy.time;
        im.Put(0x0008, 0x0008, "ORIGINAL\\PRIMARY\\M\\NONE");
        im.Put(0x0008, 0x002A, acquired);
        // Enhanced equipment, the image and its acquisition: what an Enhanced MR object must say.
        im.Put(0x0008, 0x1090, "Sample phantom scanner");
        im.Put(0x0008, 0x9205, "MONOCHROME");
        im.Put(0x0008, 0x9206, "VOLUME");
        im.Put(0x0008, 0x9207, "NONE");
        im.Put(0x0008, 0x9208, "MAGNITUDE");
        im.Put(0x0008, 0x9209, "T2");
        im.Put(0x0018, 0x0087, "1.5");
        im.Put(0x0018, 0x1000, "0001");
        im.Put(0x0018, 0x1020, "1.0");
        im.Put(0x0018, 0x9004, "PRODUCT");
        im.Put(0x0018, 0x9005, "SAMPLE_SE");
        im.Put(0x0018, 0x9008, "SPIN");
        im.Put(0x0018, 0x9009, "NO");
        im.Put(0x0018, 0x9011, "NO");
        im.Put(0x0018, 0x9012, "NO");
        im.Put(0x0018, 0x9014, "NO");
        im.Put(0x0018, 0x9015, "NO");
        im.Put(0x0018, 0x9017, "NONE");
        im.Put(0x0018, 0x9018, "NO");
        im.Put(0x0018, 0x9024, "NO");
        im.Put(0x0018, 0x9025, "NO");
        im.Put(0x0018, 0x9029, "NONE");
        im.Put(0x0018, 0x9032, "RECTILINEAR");
        im.Put(0x0018, 0x9033, "SINGLE");
        im.Put(0x0018, 0x9034, "LINEAR");
        im.Put(0x0018, 0x9064, "NONE");
        im.PutShort(0x0018, 0x9093, 1);
        im.Put(0x0018, 0x9174, "IEC");
        im.Put(0x0018, 0x0023, "2D");
        im.Put(0x0018, 0x9100, "1H");
        im.Put(0x0028, 0x0301, "NO");
        im.Put(0x2050, 0x0020, "IDENTITY");
        // The frames' anatomy says the laterality there is.
        im.Remove(0x0020, 0x0060);
        // Must equal the number of per-frame items and of frames in the pixel data; all three come
        // from kMRSlices.
        im.Put(0x0028, 0x0008, std::to_string(kMRSlices));
        Grey(im, kMR, kMR, 12, false);
        im.Put(0x0028, 0x2110, "00");
        im.AddSequence(Sequence(0x0040, 0x0555, {}));
        // The acquisition takes 60 seconds, which is 16 frames of the 3.75 seconds given for each
        // frame below.
        im.Add(Double(0x0018, 0x9073, 60.0));
        // One dimension: each frame's place in the stack.
        const std::string organisation = NewUID();
        // The same UID has to appear in the index sequence that follows, since it links the
        // dimension to its organisation.
        im.AddSequence(Sequence(0x0020, 0x9221, {{Text(0x0020, 0x9164, organisation)}}));
        {
            // An attribute tag value is two 16-bit numbers, the group before the element. The
            // dimension points at (0020,9057), the position in the stack, which is found inside
            // the sequence (0020,9111) of each frame.
            uint16_t index[2] = {0x0020, 0x9057}, group[2] = {0x0020, 0x9111};
            im.AddSequence(Sequence(
                0x0020, 0x9222,
                {{Text(0x0020, 0x9164, organisation),
                  new CDicomTag(0x0020, 0x9165, 4u, reinterpret_cast<unsigned char*>(index)),
                  new CDicomTag(0x0020, 0x9167, 4u, reinterpret_cast<unsigned char*>(group))}}));
        }
        // Shared functional groups: one item with what holds for each of the 16 frames, such as
        // timing, orientation, spacing and window. What differs from frame to frame, its place and
        // content, goes into the per-frame sequence (5200,9230). The sequences stand by topic
        // here, and Sequence sorts them by tag.
        im.AddSequence(Sequence(
            0x5200, 0x9229,
            {{Sequence(0x0018, 0x9042, {{Text(0x0018, 0x1250, "HEAD"), Text(0x0018, 0x9041, "Sample"),
                                         Text(0x0018, 0x9043, "VOLUME"), Text(0x0018, 0x9044, "YES")}}),
              Sequence(0x0018, 0x9049, {{Text(0x0018, 0x1251, "BODY"), Text(0x0018, 0x9050, "Sample"),
                                         Text(0x0018, 0x9051, "BODY")}}),
              Sequence(0x0018, 0x9112, {{Text(0x0018, 0x0080, "500"), Text(0x0018, 0x1314, "90"),
                                         Text(0x0018, 0x0091, "1"), Short(0x0018, 0x9240, 1),
                                         Short(0x0018, 0x9241, 0),
                                         Sequence(0x0018, 0x9176, {{Text(0x0018, 0x9177, "IEC_SAR"),
                                                                    Text(0x0018, 0x9178, "IEC_NORMAL")}}),
                                         Sequence(0x0018, 0x9239, {{Text(0x0018, 0x9179, "IEC_WHOLE_BODY"),
                                                                    Double(0x0018, 0x9181, 0.5)}})}}),
              Sequence(0x0018, 0x9125, {{Text(0x0018, 0x1312, "ROW"), Short(0x0018, 0x9058, 96),
                                         Short(0x0018, 0x9231, 96), Text(0x0018, 0x0093, "100"),
                                         Text(0x0018, 0x0094, "100")}}),
              Sequence(0x0018, 0x9114, {{Double(0x0018, 0x9082, 15.0)}}),
              Sequence(0x0018, 0x9115, {{Text(0x0018, 0x9009, "NO"), Text(0x0018, 0x9010, "NONE"),
                                         Text(0x0018, 0x9021, "NO"), Text(0x0018, 0x9026, "NONE"),
                                         Text(0x0018, 0x9027, "NONE"), Text(0x0018, 0x9081, "NO"),
                                         Text(0x0018, 0x9077, "NO")}}),
              Sequence(0x0018, 0x9006, {{Text(0x0018, 0x9020, "NONE"), Text(0x0018, 0x9022, "NO"),
                                         Text(0x0018, 0x9028, "NONE"), Double(0x0018, 0x9098, 63.87),
                                         Text(0x0018, 0x0095, "130")}}),
              Sequence(0x0018, 0x9119, {{Text(0x0018, 0x0083, "1")}}),
              Sequence(0x0018, 0x9226, {{Text(0x0008, 0x9007, "ORIGINAL\\PRIMARY\\M\\NONE"),
                                         Text(0x0008, 0x9205, "MONOCHROME"), Text(0x0008, 0x9206, "VOLUME"),
                                         Text(0x0008, 0x9207, "NONE"), Text(0x0008, 0x9208, "MAGNITUDE"),
                                         Text(0x0008, 0x9209, "T2")}}),
              Sequence(0x0020, 0x9071, {{Sequence(0x0008, 0x2218, {Code("T-D1100", "SRT", "Head")}),
                                         Text(0x0020, 0x9072, "U")}}),
              Sequence(0x0028, 0x9110, {{Text(0x0018, 0x0050, "3"), Text(0x0028, 0x0030, "2\\2")}}),
              Sequence(0x0020, 0x9116, {{Text(0x0020, 0x0037, "1\\0\\0\\0\\1\\0")}}),
              Sequence(0x0028, 0x9132, {{Text(0x0028, 0x1050, "700"), Text(0x0028, 0x1051, "1400")}}),
              Sequence(0x0028, 0x9145, {{Text(0x0028, 0x1052, "0"), Text(0x0028, 0x1053, "1"),
                                         Text(0x0028, 0x1054, "US")}})}}));
        std::vector<std::vector<CDicomTag*>> frames;
        std::vector<uint8_t> all;
        for (int slice = 0; slice < kMRSlices; ++slice)
        {
            const double z = (slice - kMRSlices / 2) * 3.0;
            // One item per frame, with its place in the stack and its position in space. The stack
            // position (0020,9057) and the dimension index value (0020,9157) are the same number,
            // slice + 1, because the single dimension points at the former. Both are 32-bit
            // values, so each lambda supplies a local variable whose bytes the tag reads.
            frames.push_back(
                {Sequence(0x0020, 0x9111,
                          {{Short(0x0020, 0x9156, (unsigned short)(slice + 1)), Text(0x0018, 0x9074, acquired),
                            Text(0x0020, 0x9056, "1"),
                            [&] {
                                uint32_t value = uint32_t(slice + 1);
                                return new CDicomTag(0x0020, 0x9057, 4u, reinterpret_cast<unsigned char*>(&value));
                            }(),
                            Text(0x0018, 0x9151, acquired), Double(0x0018, 0x9220, 3.75),
                            [&] {
                                uint32_t value = uint32_t(slice + 1);
                                return new CDicomTag(0x0020, 0x9157, 4u, reinterpret_cast<unsigned char*>(&value));
                            }()}}),
                 Sequence(0x0020, 0x9113,
                          {{Text(0x0020, 0x0032, Number(-kMR) + "\\" + Number(-kMR) + "\\" + Number(z))}})});
            const auto bytes = mrSlice(slice, 1);
            // Pixels are appended in the same loop that builds the items, so item n describes
            // frame n.
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        im.AddSequence(Sequence(0x5200, 0x9230, frames));
        im.Native(all, true);
        ok &= Check(im.Write(file(2, 1, 2, 1)), "the enhanced MR");
    }

    // Patient 3: photographs in RGB and a classic multi-frame file.
    const Patient scPatient{"Sample^Otto", "QM-0003", "19921224", "M"};
    Study scStudy;
    scStudy.id = "3001";
    scStudy.date = "20250312";
    scStudy.time = "080000";
    scStudy.description = "Photographs and cine";
    scStudy.accession = "ACC3001";
    // The empty last value means no frame of reference: Common then writes the patient orientation
    // element instead.
    Series rgb{NewUID(), "1", "OT", "RGB photographs", ""};
    Series cine{NewUID(), "2", "OT", "Classic multi-frame cine", ""};
    for (int n = 0; n < 3; ++n)
    {
        const int rows = 96, columns = 128;
        std::vector<uint8_t> bytes(size_t(rows) * columns * 3);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col)
            {
                uint8_t* px = &bytes[(size_t(row) * columns + col) * 3];
                // Red rises from left to right up to 254, and green from top to bottom with an
                // offset of 60 per image. In the third image, green passes 255 at row 68 and
                // starts again from 0. The blue disc grows from radius 20 to 28 and 36, so the
                // three pictures are easy to tell apart.
                px[0] = uint8_t(col * 2);
                px[1] = uint8_t(row * 2 + n * 60);
                px[2] = uint8_t(std::hypot(col - 64, row - 48) < 20 + n * 8 ? 255 : 40);
            }
        Image im(kSecondaryCapture, NewUID());
        Common(im, scPatient, scStudy, rgb, n + 1);
        im.Put(0x0008, 0x0008, "DERIVED\\SECONDARY");
        im.Put(0x0008, 0x0064, "WSD");
        im.PutShort(0x0028, 0x0002, 3);
        im.Put(0x0028, 0x0004, "RGB");
        // Planar configuration 0 means that the three colours of a pixel lie side by side, as the
        // loop above wrote them.
        im.PutShort(0x0028, 0x0006, 0);
        im.PutShort(0x0028, 0x0010, rows);
        im.PutShort(0x0028, 0x0011, columns);
        im.PutShort(0x0028, 0x0100, 8);
        im.PutShort(0x0028, 0x0101, 8);
        im.PutShort(0x0028, 0x0102, 7);
        im.PutShort(0x0028, 0x0103, 0);
        im.Native(bytes, false);
        ok &= Check(im.Write(file(3, 1, 1, n + 1)), "an RGB image");
    }
    {
        const int rows = 64, columns = 64, count = 12;
        std::vector<uint8_t> bytes;
        // A bright disc of radius 8 circles the centre at a distance of 20. Each frame turns it by
        // 0.5236 radians, about 30 degrees, so 12 frames make one full turn and the loop plays
        // without a jump. In frame 0 it stands at column 52, in frame 3 at row 52.
        for (int f = 0; f < count; ++f)
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < columns; ++col)
                    bytes.push_back(std::hypot(col - 32 - 20 * std::cos(f * 0.5236),
                                               row - 32 - 20 * std::sin(f * 0.5236)) < 8
                                        ? 255
                                        : uint8_t(row * 2));
        Image im(kMultiFrameByteSC, NewUID());
        Common(im, scPatient, scStudy, cine, 1);
        im.Put(0x0008, 0x0008, "DERIVED\\SECONDARY");
        im.Put(0x0008, 0x0064, "WSD");
        // Frame time in milliseconds: 100 plays ten frames a second, so one turn takes 1.2
        // seconds. The frame increment pointer below names this element.
        im.Put(0x0018, 0x1063, "100");
        im.Put(0x0028, 0x0301, "NO");
        im.Put(0x2050, 0x0020, "IDENTITY");
        im.Put(0x0028, 0x1052, "0");
        im.Put(0x0028, 0x1053, "1");
        im.Put(0x0028, 0x1054, "US");
        im.Put(0x0028, 0x0008, std::to_string(count));
        {
            // Frame Increment Pointer: Frame Time.
            unsigned short pointer[2] = {0x0018, 0x1063};
            im.Add(new CDicomTag(0x0028, 0x0009, 4u, reinterpret_cast<unsigned char*>(pointer)));
        }
        Grey(im, rows, columns, 8, false);
        im.Native(bytes, false);
        ok &= Check(im.Write(file(3, 1, 2, 1)), "the multi-frame file");
    }

    // The DICOMDIR beside the DICOM folder, written by our writer.
    CDicomDir dir;
    // Without the option the password is an empty string. It has to be set before the directory is
    // written.
    dir.SetPassword(CStringA(password.c_str()));
    // The images have to be on disk by now, as the directory is built from the files in this
    // folder.
    dir.CreateFromPath(CStringA(root.c_str()), true, CStringA(), true);
    CDicomDirWriteReport report;
    // The three patients written above must all be found; otherwise the && stops before a DICOMDIR
    // is written and the step is reported as failed.
    ok &= Check(dir.GetPatientCount() == 3 && CDicomDir::CreateDICOMDIRFile(dir, true, &report),
                "the DICOMDIR");
    for (const CStringA& name : report.m_vUnreadableFiles)
        std::fprintf(stderr, "make_sample_disc: unreadable %s\n", name.GetString());
    for (const CStringA& name : report.m_vNonConformingNames)
        std::fprintf(stderr, "make_sample_disc: name outside the media rules %s\n", name.GetString());
    // The exit code is 0 only when each step worked and the report names no file. A disc with a
    // problem stays on disk, but a calling script sees 1.
    return ok && report.m_vUnreadableFiles.empty() && report.m_vNonConformingNames.empty() ? 0 : 1;
}

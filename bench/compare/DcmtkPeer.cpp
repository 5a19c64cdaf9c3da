// The DCMTK side of the comparisons, built as a module that the benchmarks open with RTLD_DEEPBIND.
#include "DcmtkPeer.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// C linkage keeps the names unmangled, so the benchmark side can find them by plain text with
// dlsym. Renaming a function here means changing its lookup string too.
extern "C"
{
    __attribute__((visibility("default"))) void qm_dcmtk_init()
    {
        // A plain flag without a lock: the first call has to finish before another thread calls.
        // DcmtkPeer ensures this by calling it while initialising its static.
        static bool done = false;
        if (done) return;
        done = true;
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        // Without these registrations chooseRepresentation cannot decode a compressed file. No
        // JPEG 2000 decoder is among them, so such files fail on this side.
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }

    __attribute__((visibility("default"))) long qm_dcmtk_header_scan(const char* path)
    {
        DcmFileFormat file;
        if (file.loadFileUntilTag(path, EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect,
                                  DcmTagKey(0x0029, 0x0000))
                .bad())
            return -1;
        // card counts top-level elements only, so a sequence adds one however many items it holds.
        return long(file.getDataset()->card());
    }

    __attribute__((visibility("default"))) long qm_dcmtk_image(const char* path)
    {
        // The last argument is the number of frames, where 0 means all from the first one on. The
        // windowing entry passes 1 instead.
        DicomImage image(path, 0, 0, 0);
        if (image.getStatus() != EIS_Normal) return -1;
        return long(image.getFrameCount());
    }

    __attribute__((visibility("default"))) long qm_dcmtk_decode(const char* path)
    {
        DcmFileFormat file;
        if (file.loadFile(path).bad()) return -1;
        DcmDataset* set = file.getDataset();
        if (set->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return -1;
        // Asking for the array is part of the work measured: DCMTK can leave long values in the
        // file until they are wanted. The pointer belongs to the data set and dies with file, so
        // only a size is returned.
        const Uint16* words = nullptr;
        unsigned long count = 0;
        if (set->findAndGetUint16Array(DCM_PixelData, words, &count).bad()) return -1;
        // count is in 16-bit words: sixteen frames of 512x512 give 4194304 words and thus 8388608
        // bytes.
        return long(count * 2);
    }

    __attribute__((visibility("default"))) long qm_dcmtk_samples(const char* path, uint16_t* out,
                                                                 size_t count)
    {
        DcmFileFormat file;
        if (file.loadFile(path).bad()) return -1;
        DcmDataset* set = file.getDataset();
        if (set->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return -1;
        const Uint16* words = nullptr;
        unsigned long have = 0;
        if (set->findAndGetUint16Array(DCM_PixelData, words, &have).bad()) return -1;
        // Limits the copy to the room in out. A result equal to count can therefore also mean that
        // further samples were left behind.
        const size_t n = std::min<size_t>(have, count);
        std::memcpy(out, words, n * 2);
        return long(n);
    }

    __attribute__((visibility("default"))) long qm_dcmtk_bytes(const char* path, uint8_t* out, size_t count)
    {
        DcmFileFormat file;
        if (file.loadFile(path).bad()) return -1;
        DcmDataset* set = file.getDataset();
        if (set->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return -1;
        DcmElement* pixels = nullptr;
        Uint8* bytes = nullptr;
        // An element without a value can succeed and still give a null pointer, which must not
        // reach memcpy.
        if (set->findAndGetElement(DCM_PixelData, pixels).bad() || pixels->getUint8Array(bytes).bad() ||
            !bytes)
            return -1;
        // The length is in bytes, so the caller can tell 8-bit from 16-bit samples by the size
        // returned, provided out has room for the larger case.
        const size_t n = std::min<size_t>(pixels->getLength(), count);
        std::memcpy(out, bytes, n);
        return long(n);
    }

    __attribute__((visibility("default"))) void* qm_dcmtk_window_open(const char* path)
    {
        // Holds the first frame only. The caller owns the result and must hand it to
        // qm_dcmtk_window_close; a failed image is deleted here.
        auto* image = new DicomImage(path, 0, 0, 1);
        if (image->getStatus() != EIS_Normal)
        {
            delete image;
            return nullptr;
        }
        return image;
    }

    __attribute__((visibility("default"))) const void* qm_dcmtk_window(void* image, double center,
                                                                       double width)
    {
        auto* img = static_cast<DicomImage*>(image);
        if (!img->setWindow(center, width)) return nullptr;
        // The 8-bit output of frame 0 belongs to the image: the next windowing call may replace
        // it, and closing the image frees it. Copy it to keep it longer.
        return img->getOutputData(8, 0, 0);
    }

    __attribute__((visibility("default"))) void qm_dcmtk_window_close(void* image)
    {
        delete static_cast<DicomImage*>(image);
    }

    __attribute__((visibility("default"))) int qm_dcmtk_read_write(const char* in, const char* out,
                                                                   int replace)
    {
        DcmFileFormat file;
        if (file.loadFile(in).bad()) return 1;
        if (!replace) return file.saveFile(out, EXS_LittleEndianExplicit, EET_ExplicitLength).good() ? 0 : 1;
        // The temporary file sits in the same folder as out, because rename can replace a file in
        // one step only within one file system.
        const std::string temp = std::string(out) + ".dcmtk-tmp";
        if (file.saveFile(temp.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength).bad()) return 1;
        // DCMTK has closed its own handle by now, so the file is opened again for fsync, which
        // also works through a read-only descriptor.
        const int fd = ::open(temp.c_str(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        // The sync has to come before the rename; otherwise a crash could leave out naming a file
        // whose contents never reached the disk. If either step fails, the temporary file is
        // removed and out keeps its old contents.
        if (!synced || std::rename(temp.c_str(), out) != 0)
        {
            std::remove(temp.c_str());
            return 1;
        }
        return 0;
    }
}

#include "DiscImage.h"

// In C++ the burn library's header puts its types in a namespace of their own, where the image
// library's declarations do not find them; the image library then brings its own copy of the
// stream type, the same C structure, which is what this file hands out.
#define LIBISOFS_WITHOUT_LIBBURN 1
#include <libisofs/libisofs.h>

#include <mutex>
#include <sys/stat.h>

namespace
{
std::once_flag g_once;
int g_initResult = 0;

std::string IsoError(int code)
{
    const char* text = iso_error_to_msg(code);
    return text ? std::string(text) : std::string("error ") + std::to_string(code);
}

// ISO 9660 volume identifiers take "d-characters" only: A-Z, 0-9 and "_", at most 32 of them.
std::string VolumeID(const std::string& wanted)
{
    std::string id;
    for (char c : wanted.empty() ? std::string(CDiscImage::kDefaultVolumeID) : wanted)
    {
        if (id.size() == 32) break;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        id += (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    }
    return id;
}

// Everyone may read every file of a disc; programs on it (the disc viewer) stay runnable. Directories
// and owners take the image library's ordinary values.
void ShareFiles(IsoDir* dir)
{
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0) return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1)
    {
        if (ISO_NODE_IS_DIR(node))
            ShareFiles(reinterpret_cast<IsoDir*>(node));
        else if (ISO_NODE_IS_FILE(node))
            iso_node_set_permissions(node, (iso_node_get_permissions(node) & 0111) ? 0555 : 0444);
    }
    iso_dir_iter_free(iter);
}
} // namespace

bool CDiscImage::Initialise(std::string& error)
{
    std::call_once(g_once,
                   []
                   {
                       g_initResult = iso_init_with_flag(1); // the program's locale is its own business
                       if (g_initResult >= 0)
                       {
                           // Messages are collected, not printed on the terminal of whoever started the
                           // program.
                           iso_set_msgs_severities((char*)"NEVER", (char*)"NEVER", (char*)"libisofs : ");
                       }
                   });
    if (g_initResult < 0) error = "The disc image library could not start: " + IsoError(g_initResult);
    return g_initResult >= 0;
}

burn_source* CDiscImage::CreateSource(const std::string& folder, const std::string& volumeID,
                                      std::string& error)
{
    if (!Initialise(error)) return nullptr;
    struct stat st
    {
    };
    if (folder.empty() || lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        error = "The folder of the disc does not exist: " + folder;
        return nullptr;
    }
    IsoImage* image = nullptr;
    int rc = iso_image_new(VolumeID(volumeID).c_str(), &image);
    if (rc < 0)
    {
        error = "The disc image could not be made: " + IsoError(rc);
        return nullptr;
    }
    iso_tree_set_follow_symlinks(image, 0);
    iso_tree_set_ignore_special(image, 1 | 2 | 4 | 8);
    iso_image_set_application_id(image, "DICOM");
    rc = iso_tree_add_dir_rec(image, iso_image_get_root(image), folder.c_str());
    if (rc < 0)
    {
        error = "The files of the disc could not be read: " + IsoError(rc);
        iso_image_unref(image);
        return nullptr;
    }
    ShareFiles(iso_image_get_root(image));
    IsoWriteOpts* opts = nullptr;
    rc = iso_write_opts_new(&opts, 2); // Rock Ridge and Joliet, ordinary permissions and times
    burn_source* source = nullptr;
    if (rc >= 0)
    {
        // The files keep the modes set above.
        iso_write_opts_set_replace_mode(opts, 1, 0, 1, 1);
        // Level 1 keeps the 8.3 names DICOM media ask of their files; Rock Ridge and Joliet carry
        // the viewer's own longer names.
        iso_write_opts_set_iso_level(opts, 1);
        iso_write_opts_set_rockridge(opts, 1);
        iso_write_opts_set_joliet(opts, 1);
        rc = iso_image_create_burn_source(image, opts, &source);
        iso_write_opts_free(opts);
    }
    iso_image_unref(image); // the stream keeps its own reference
    if (rc < 0 || !source)
    {
        error = "The disc image could not be made: " + IsoError(rc);
        return nullptr;
    }
    return source;
}

/*
 * Counts the users of each uploaded volume in one static registry keyed by share group and voxel
 * pointer. Acquire uploads on the first request for a key and raises the count on later ones;
 * Release looks the key up again and lowers it. Each successful Acquire therefore needs one
 * Release with the same pointer, made while a context of the same group is current.
 */
#include "CGLVolumeTexture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <map>
#include <tuple>

namespace
{
struct Entry
{
    unsigned int texture = 0;
    int uses = 0;
};
using Key = std::pair<QOpenGLContextGroup*, const float*>;

// Touched on the user-interface thread only, as every window operation.
std::map<Key, Entry>& Registry()
{
    static std::map<Key, Entry> registry;
    return registry;
}

QOpenGLContextGroup* CurrentGroup()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->shareGroup() : nullptr;
}
} // namespace

unsigned int CGLVolumeTexture::Acquire(QOpenGLFunctions_3_3_Core* gl, const float* voxels, int width, int height,
                                       int depth)
{
    QOpenGLContextGroup* group = CurrentGroup();
    if (!gl || !group || !voxels || width <= 0 || height <= 0 || depth <= 0) return 0;
    // operator[] inserts an empty entry for a new key, so the failures below erase it; otherwise
    // Textures would count a texture that was never made.
    Entry& entry = Registry()[Key(group, voxels)];
    if (entry.texture)
    {
        ++entry.uses;
        return entry.texture;
    }
    GLint limit = 0;
    gl->glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    // Errors left by earlier calls are drained first, so that the check after the upload reports
    // this texture's calls only.
    while (gl->glGetError() != GL_NO_ERROR)
    {
    }
    if (width > limit || height > limit || depth > limit)
    {
        Registry().erase(Key(group, voxels));
        return 0;
    }
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_3D, texture);
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        gl->glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_BORDER);
    const float border[4] = {0, 0, 0, 0};
    gl->glTexParameterfv(GL_TEXTURE_3D, GL_TEXTURE_BORDER_COLOR, border);
    // Rows are width * 4 bytes, so alignment 4 reads them without padding; with 8, a width of 3
    // would take 16 bytes a row instead of 12.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage3D(GL_TEXTURE_3D, 0, GL_R32F, width, height, depth, 0, GL_RED, GL_FLOAT, voxels);
    const bool failed = gl->glGetError() != GL_NO_ERROR;
    gl->glBindTexture(GL_TEXTURE_3D, 0);
    if (failed)
    {
        gl->glDeleteTextures(1, &texture);
        Registry().erase(Key(group, voxels));
        return 0;
    }
    entry.texture = texture;
    entry.uses = 1;
    return texture;
}

void CGLVolumeTexture::Release(QOpenGLFunctions_3_3_Core* gl, const float* voxels)
{
    // Without a current context the group is null, a key Acquire never stores, so nothing is
    // released.
    const auto it = Registry().find(Key(CurrentGroup(), voxels));
    if (it == Registry().end()) return;
    if (--it->second.uses > 0) return;
    if (gl) gl->glDeleteTextures(1, &it->second.texture);
    Registry().erase(it);
}

int CGLVolumeTexture::Uses(const float* voxels)
{
    int uses = 0;
    for (const auto& [key, entry] : Registry())
        if (key.second == voxels) uses += entry.uses;
    return uses;
}

int CGLVolumeTexture::Textures(const float* voxels)
{
    int textures = 0;
    for (const auto& [key, entry] : Registry())
        if (key.second == voxels) ++textures;
    return textures;
}

// A float volume as an R32F 3D texture, uploaded once per group of contexts that share objects:
// every window of the group showing the same voxels samples the same texture.
#pragma once

class QOpenGLFunctions_3_3_Core;

class CGLVolumeTexture
{
  public:
    // The texture of these voxels in the current context's share group, uploaded on first use; linear
    // filtering, a black transparent border outside [0, 1]^3. 0 when a dimension passes the driver's
    // limit or the upload fails.
    static unsigned int Acquire(QOpenGLFunctions_3_3_Core* gl, const float* voxels, int width, int height,
                                int depth);
    // Gives one use back; the last one deletes the texture (the context must be current).
    static void Release(QOpenGLFunctions_3_3_Core* gl, const float* voxels);
    // The uses of these voxels' textures over all groups, and the textures made for them.
    static int Uses(const float* voxels);
    static int Textures(const float* voxels);
};

// An offscreen float target: a width x height RGBA32F texture behind its own framebuffer object,
// which later passes sample as a texture.
#pragma once

class QOpenGLFunctions_3_3_Core;

class CGLRenderTarget
{
  public:
    CGLRenderTarget() = default;
    CGLRenderTarget(const CGLRenderTarget&) = delete;
    CGLRenderTarget& operator=(const CGLRenderTarget&) = delete;

    bool Create(QOpenGLFunctions_3_3_Core* gl, int width, int height);
    // Deletes the texture and the framebuffer; the context must be current.
    void Release();
    unsigned int Texture() const { return m_texture; }
    unsigned int Framebuffer() const { return m_framebuffer; }

  private:
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    unsigned int m_texture = 0;
    unsigned int m_framebuffer = 0;
};

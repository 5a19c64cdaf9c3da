/*
 * Builds the texture and its framebuffer as a pair that is released together. Create begins with
 * Release and calls it again when the driver rejects the pair, so a failed target is left empty.
 * m_gl is kept for the deletion.
 */
#include "CGLRenderTarget.h"

#include <QOpenGLFunctions_3_3_Core>

bool CGLRenderTarget::Create(QOpenGLFunctions_3_3_Core* gl, int width, int height)
{
    Release();
    if (!gl || width <= 0 || height <= 0) return false;
    m_gl = gl;
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    // No mipmaps are made; the default minifying filter would need them and leave the texture
    // incomplete for sampling.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glGenFramebuffers(1, &m_framebuffer);
    // The window may be drawing into a framebuffer other than 0, as QOpenGLWidget does, so the
    // earlier binding is put back.
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    const bool complete = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) Release();
    return complete;
}

void CGLRenderTarget::Release()
{
    if (m_gl)
    {
        if (m_framebuffer) m_gl->glDeleteFramebuffers(1, &m_framebuffer);
        if (m_texture) m_gl->glDeleteTextures(1, &m_texture);
    }
    m_framebuffer = m_texture = 0;
    m_gl = nullptr;
}

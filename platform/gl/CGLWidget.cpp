/*
 * Asks for the 3.3 core format before the context exists, then hands set-up and frames to the two
 * callbacks.
 */
#include "CGLWidget.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

CGLWidget::CGLWidget(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setAlphaBufferSize(0);
    setFormat(format);
}

CGLWidget::~CGLWidget() = default;

bool CGLWidget::Initialize()
{
    if (!m_initialized)
        // Grabbing a frame creates the context and runs initializeGL even while the widget is hidden.
        grabFramebuffer();
    return m_initialized && m_functions;
}

void CGLWidget::initializeGL()
{
    m_initialized = true;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // A driver may grant less than the format asked for; a 3.2 context leaves m_functions null.
    if (context && context->format().version() >= qMakePair(3, 3))
        m_functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    if (m_functions && !m_functions->initializeOpenGLFunctions()) m_functions = nullptr;
    // Runs even when m_functions is null, so the callback has to check Functions() before drawing.
    if (onInitialize) onInitialize();
}

void CGLWidget::paintGL()
{
    if (onPaint) onPaint();
}

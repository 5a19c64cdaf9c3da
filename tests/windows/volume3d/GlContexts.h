// What a program that draws the volume windows sets before its application starts: a platform (the
// display's when there is one, else offscreen) and OpenGL 3.3 core contexts that share their objects.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSurfaceFormat>

inline void PrepareSharedGlContexts()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM",
                qgetenv("DISPLAY").isEmpty() ? QByteArray("offscreen") : QByteArray("xcb"));
    // Contexts share objects only with a global context of the same kind, made before the application.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

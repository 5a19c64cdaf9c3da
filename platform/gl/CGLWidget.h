// The widget a 3D window draws in: an OpenGL 3.3 core context of its own (sharing objects with the
// other windows when the application shares contexts) whose set-up and frames the window supplies.
#pragma once

#include <QOpenGLWidget>

#include <functional>

class QOpenGLFunctions_3_3_Core;

class CGLWidget : public QOpenGLWidget
{
  public:
    explicit CGLWidget(QWidget* parent);
    ~CGLWidget() override;

    // The 3.3 core functions of this widget's context; null before initialisation or without 3.3.
    QOpenGLFunctions_3_3_Core* Functions() const { return m_functions; }
    // Creates the context now instead of at the first frame; false when that fails.
    bool Initialize();

    std::function<void()> onInitialize;
    std::function<void()> onPaint;

  protected:
    void initializeGL() override;
    void paintGL() override;

  private:
    QOpenGLFunctions_3_3_Core* m_functions = nullptr;
    bool m_initialized = false;
};

// An effect on OpenGL 3.3 core: named variables with defaults that programs read, and techniques
// made of passes (program, face culling, depth test, render target), all from one effect text.
//
// The text holds sections opened by lines starting with '@':
//   @common                 GLSL every stage gets, with the variables as `uniform TYPE NAME [= value];`
//   @vertex|@geometry|@fragment NAME   one shader stage
//   @technique NAME         then one line per pass: pass VS [GS] FS cull=back|front|none depth=on|off target=NAME
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

class QOpenGLFunctions_3_3_Core;

class CGLEffect
{
  public:
    enum class Cull
    {
        None,
        Back,
        Front
    };
    struct Pass
    {
        std::string program; // "VS|GS|FS"
        Cull cull = Cull::None;
        bool depth = false;
        std::string target;
    };
    struct Technique
    {
        std::string name;
        std::vector<Pass> passes;
    };

    CGLEffect() = default;
    ~CGLEffect();
    CGLEffect(const CGLEffect&) = delete;
    CGLEffect& operator=(const CGLEffect&) = delete;

    // Parses and compiles with the current context. False with the compiler's messages in log.
    bool Create(QOpenGLFunctions_3_3_Core* gl, const QByteArray& text, QString& log);
    // Deletes the programs and owned textures; the context that created them must be current.
    void Release();
    bool IsCreated() const { return m_gl != nullptr; }

    int FindTechnique(const std::string& name) const;
    const Technique* GetTechnique(int index) const;

    // Setters by name; a name the effect does not declare, or of another type, is ignored (false).
    bool SetFloat(const std::string& name, float v);
    bool SetInt(const std::string& name, int v);
    bool SetBool(const std::string& name, bool v);
    bool SetVector(const std::string& name, const float* v, int components);
    // Row-major, row-vector convention; shaders transform with p * M.
    bool SetMatrix(const std::string& name, const float m[16]);
    // A table of RGBA entries read by a sampler2D variable: uploaded as an entries x 1 RGBA32F texture.
    bool SetTable(const std::string& name, const float* rgba, int entries);
    // Binds a texture to a sampler variable; 0 unbinds it.
    bool SetResource(const std::string& name, unsigned int texture);

    bool GetInt(const std::string& name, int& v) const;
    bool GetFloat(const std::string& name, float& v) const;
    bool GetBool(const std::string& name, bool& v) const;

    // Makes a pass current: program, culling (front faces clockwise), depth test, variables, textures.
    bool ApplyPass(int technique, int pass);

  private:
    enum class Type
    {
        Float,
        Int,
        Bool,
        Vec3,
        Vec4,
        Mat4,
        Sampler2D,
        Sampler3D
    };
    struct Variable
    {
        Type type;
        std::vector<float> values;
        unsigned int texture = 0; // bound resource of a sampler
        unsigned int owned = 0;   // the table texture this effect made
        int unit = 0;
    };
    struct Program
    {
        unsigned int id = 0;
        std::map<std::string, int> locations;
    };

    bool Parse(const QByteArray& text, QString& log);
    unsigned int Compile(unsigned int stage, const std::string& name, QString& log);
    Variable* Find(const std::string& name, Type type);
    const Variable* Find(const std::string& name, Type type) const;

    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    std::string m_common;
    std::map<std::string, std::pair<unsigned int, std::string>> m_stages; // name -> (GL stage, source)
    std::vector<Technique> m_techniques;
    std::map<std::string, Variable> m_variables;
    std::map<std::string, Program> m_programs;
};

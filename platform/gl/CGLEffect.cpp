/*
 * Turns one effect text into linked OpenGL programs and applies them pass by pass. Create parses
 * the text into shared code, stages, variables and techniques, then links a program for each
 * distinct combination of shaders. The setters mostly just store values in m_variables, and
 * ApplyPass sends them to the program along with the pass's fixed state. Create, SetTable,
 * ApplyPass and Release call OpenGL, so they need the effect's context current. Release has to run
 * before that context goes away.
 */
#include "CGLEffect.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace
{
// The values of a literal default: a number, true/false, or vecN(...) with its numbers.
std::vector<float> ParseValues(const QString& text)
{
    std::vector<float> out;
    const QString t = text.trimmed();
    if (t == QLatin1String("true")) return {1.0f};
    if (t == QLatin1String("false")) return {0.0f};
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    // Reading starts at the bracket so that the digit in the type name is not taken for a value:
    // "vec3(1, 0, 0)" gives 1, 0, 0 and not 3, 1, 0, 0.
    const int open = t.indexOf('(');
    auto it = number.globalMatch(open >= 0 ? t.mid(open) : t);
    while (it.hasNext())
        out.push_back(it.next().captured(0).toFloat());
    return out;
}
} // namespace

CGLEffect::~CGLEffect()
{
    // Owned objects go with Release, which needs the context; a forgotten one is left to the context.
}

// Reads the text line by line; a line with @ in its first column opens a section, and the lines
// below belong to it until the next one. Lines before the first section are ignored. An error
// returns false with the members half filled, which Create then clears.
bool CGLEffect::Parse(const QByteArray& text, QString& log)
{
    // Captures type, name and optional default: "uniform vec4 tint = vec4(1);" gives "vec4",
    // "tint" and "vec4(1)". An array declaration does not match, so it reaches the shaders but
    // gets no Variable.
    static const QRegularExpression uniform(
        QStringLiteral("^\\s*uniform\\s+(\\w+)\\s+(\\w+)\\s*(?:=\\s*([^;]+))?;"));
    // The number is how many floats a variable stores. Samplers store none, as they carry a
    // texture and a unit instead.
    const std::map<QString, std::pair<Type, size_t>> types = {
        {QStringLiteral("float"), {Type::Float, 1}},          {QStringLiteral("int"), {Type::Int, 1}},
        {QStringLiteral("bool"), {Type::Bool, 1}},            {QStringLiteral("vec3"), {Type::Vec3, 3}},
        {QStringLiteral("vec4"), {Type::Vec4, 4}},            {QStringLiteral("mat4"), {Type::Mat4, 16}},
        {QStringLiteral("sampler2D"), {Type::Sampler2D, 0}}, {QStringLiteral("sampler3D"), {Type::Sampler3D, 0}},
    };
    enum class Section
    {
        None,
        Common,
        Stage,
        Technique
    } section = Section::None;
    // Set by each stage header before the section becomes Stage, so it points at a source whenever
    // a stage line is appended.
    std::string* stageSource = nullptr;
    int unit = 0;
    const QStringList lines = QString::fromUtf8(text).split('\n');
    for (int n = 0; n < lines.size(); ++n)
    {
        const QString& line = lines[n];
        if (line.startsWith('@'))
        {
            const QStringList words = line.mid(1).split(' ', Qt::SkipEmptyParts);
            const QString kind = words.value(0);
            if (kind == QLatin1String("common"))
                section = Section::Common;
            else if (kind == QLatin1String("vertex") || kind == QLatin1String("geometry") ||
                     kind == QLatin1String("fragment"))
            {
                const unsigned stage = kind == QLatin1String("vertex")     ? GL_VERTEX_SHADER
                                       : kind == QLatin1String("geometry") ? GL_GEOMETRY_SHADER
                                                                            : GL_FRAGMENT_SHADER;
                // Stage names share one map across all three kinds, so a later header with the
                // same name replaces the earlier stage.
                auto& entry = m_stages[words.value(1).toStdString()];
                entry.first = stage;
                // Line numbers in messages then count from the effect text's own lines.
                entry.second = "#line " + std::to_string(n + 2) + "\n";
                stageSource = &entry.second;
                section = Section::Stage;
            }
            else if (kind == QLatin1String("technique"))
            {
                m_techniques.push_back(Technique{words.value(1).toStdString(), {}});
                section = Section::Technique;
            }
            else
            {
                log += QStringLiteral("line %1: unknown section %2\n").arg(n + 1).arg(kind);
                return false;
            }
            continue;
        }
        switch (section)
        {
        case Section::None:
            break;
        case Section::Common:
        {
            // A uniform line is kept as shader code and also recorded as a variable, whose stored
            // value ApplyPass later sends over the shader's own default.
            m_common += line.toStdString() + "\n";
            const auto match = uniform.match(line);
            if (!match.hasMatch()) break;
            const auto type = types.find(match.captured(1));
            if (type == types.end()) break;
            Variable v{type->second.first, std::vector<float>(type->second.second, 0.0f)};
            // A matrix starts as the identity: the diagonal of a 4 by 4 matrix lies at indexes 0,
            // 5, 10 and 15.
            if (v.type == Type::Mat4)
                for (int i = 0; i < 4; ++i)
                    v.values[size_t(i * 5)] = 1.0f;
            const std::vector<float> given = ParseValues(match.captured(3));
            // Missing numbers leave the starting values in place, and surplus ones are dropped.
            for (size_t i = 0; i < given.size() && i < v.values.size(); ++i)
                v.values[i] = given[i];
            // A single number fills the whole vector as in GLSL, so "vec3(0.5)" becomes 0.5, 0.5,
            // 0.5.
            if (v.type == Type::Vec3 && given.size() == 1) v.values.assign(3, given[0]);
            if (v.type == Type::Vec4 && given.size() == 1) v.values.assign(4, given[0]);
            // Units are numbered from 0 in order of declaration and shared by all passes, so a
            // sampler has the same unit in every program.
            if (v.type == Type::Sampler2D || v.type == Type::Sampler3D) v.unit = unit++;
            m_variables[match.captured(2).toStdString()] = v;
            break;
        }
        case Section::Stage:
            *stageSource += line.toStdString() + "\n";
            break;
        case Section::Technique:
        {
            const QStringList words = line.split(' ', Qt::SkipEmptyParts);
            if (words.isEmpty() || words[0].startsWith(QLatin1String("//"))) break;
            if (words[0] != QLatin1String("pass"))
            {
                log += QStringLiteral("line %1: expected a pass\n").arg(n + 1);
                return false;
            }
            Pass pass;
            QStringList stages;
            for (int w = 1; w < words.size(); ++w)
            {
                const QString& word = words[w];
                // The options may stand anywhere among the shader names; a word without a known
                // prefix is taken as a shader name.
                if (word.startsWith(QLatin1String("cull=")))
                    pass.cull = word.endsWith(QLatin1String("back"))    ? Cull::Back
                                : word.endsWith(QLatin1String("front")) ? Cull::Front
                                                                        : Cull::None;
                else if (word.startsWith(QLatin1String("depth=")))
                    pass.depth = word.endsWith(QLatin1String("on"));
                else if (word.startsWith(QLatin1String("target=")))
                    pass.target = word.mid(7).toStdString();
                else
                    stages << word;
            }
            // Two names mean vertex and fragment; three put a geometry shader between them.
            // Whether the names exist is found out only in Compile.
            if (stages.size() < 2 || stages.size() > 3)
            {
                log += QStringLiteral("line %1: a pass needs a vertex and a fragment shader\n").arg(n + 1);
                return false;
            }
            // The joined names, such as "a|b", are the key into m_programs, so passes with the
            // same shaders share one program.
            pass.program = stages.join('|').toStdString();
            // The section becomes Technique only after a technique was pushed, so there is one to
            // add to.
            m_techniques.back().passes.push_back(pass);
            break;
        }
        }
    }
    return true;
}

// Compiles one named stage and returns its shader, which the caller must delete, or 0 with the
// reason added to the log.
unsigned int CGLEffect::Compile(unsigned int stage, const std::string& name, QString& log)
{
    const auto found = m_stages.find(name);
    // The kind must match too: a fragment shader named in the vertex position is reported as
    // missing.
    if (found == m_stages.end() || found->second.first != stage)
    {
        log += QStringLiteral("%1: no such shader\n").arg(QString::fromStdString(name));
        return 0;
    }
    // GLSL wants #version ahead of all code. The shared code comes next so that the stage can use
    // its uniforms, and the stage's own #line then resets the numbering.
    const std::string source = "#version 330 core\n" + m_common + found->second.second;
    const char* text = source.c_str();
    const GLuint shader = m_gl->glCreateShader(stage);
    m_gl->glShaderSource(shader, 1, &text, nullptr);
    m_gl->glCompileShader(shader);
    GLint ok = 0;
    m_gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint length = 0;
        m_gl->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length can be 0, so at least one byte is kept and the text still ends in a zero.
        std::string message(size_t(std::max(length, 1)), '\0');
        m_gl->glGetShaderInfoLog(shader, length, nullptr, message.data());
        log += QStringLiteral("%1: %2\n").arg(QString::fromStdString(name), QString::fromUtf8(message.c_str()));
        m_gl->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds everything or nothing: on failure the effect is left empty and the log holds the reason.
// A null gl also returns false, after the old effect has been released.
bool CGLEffect::Create(QOpenGLFunctions_3_3_Core* gl, const QByteArray& text, QString& log)
{
    // Frees an earlier effect through its own functions before m_gl is replaced, so Create can be
    // called again with new text.
    Release();
    if (!gl) return false;
    m_gl = gl;
    if (!Parse(text, log) || m_techniques.empty())
    {
        // This message is added only when parsing left none, so a parse error is not hidden.
        if (m_techniques.empty() && log.isEmpty()) log = QStringLiteral("the effect has no technique\n");
        Release();
        return false;
    }
    for (const Technique& technique : m_techniques)
        for (const Pass& pass : technique.passes)
        {
            if (m_programs.count(pass.program)) continue;
            const QStringList names = QString::fromStdString(pass.program).split('|');
            std::vector<GLuint> shaders;
            bool ok = true;
            for (int i = 0; i < names.size() && ok; ++i)
            {
                // Position decides the kind. With three names index 1 is the geometry shader; with
                // two, index 1 is the last and so the fragment shader.
                const GLenum stage = i == 0                    ? GL_VERTEX_SHADER
                                     : i == names.size() - 1 ? GL_FRAGMENT_SHADER
                                                             : GL_GEOMETRY_SHADER;
                const GLuint s = Compile(stage, names[i].toStdString(), log);
                ok = s != 0;
                if (ok) shaders.push_back(s);
            }
            GLuint program = 0;
            if (ok)
            {
                program = m_gl->glCreateProgram();
                for (GLuint s : shaders)
                    m_gl->glAttachShader(program, s);
                m_gl->glLinkProgram(program);
                GLint linked = 0;
                m_gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
                if (!linked)
                {
                    GLint length = 0;
                    m_gl->glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
                    std::string message(size_t(std::max(length, 1)), '\0');
                    m_gl->glGetProgramInfoLog(program, length, nullptr, message.data());
                    log += QStringLiteral("%1: %2\n").arg(QString::fromStdString(pass.program),
                                                           QString::fromUtf8(message.c_str()));
                    m_gl->glDeleteProgram(program);
                    program = 0;
                    ok = false;
                }
            }
            // Runs on success and failure alike. A linked program no longer needs the caller's
            // shader handles, and OpenGL keeps attached shaders until the program is deleted.
            for (GLuint s : shaders)
                m_gl->glDeleteShader(s);
            if (!ok)
            {
                // Also deletes the programs linked for earlier passes.
                Release();
                return false;
            }
            Program& p = m_programs[pass.program];
            p.id = program;
            // Every variable gets an entry, with -1 where the linker found the uniform unused;
            // ApplyPass relies on this to skip it.
            for (const auto& [name, variable] : m_variables)
                p.locations[name] = m_gl->glGetUniformLocation(program, name.c_str());
        }
    return true;
}

// Deletes the programs and the textures made by SetTable, but not those handed in through
// SetResource. Clearing m_gl makes a second call harmless and lets ApplyPass and SetTable refuse
// until the next Create.
void CGLEffect::Release()
{
    if (m_gl)
    {
        for (auto& [name, program] : m_programs)
            if (program.id) m_gl->glDeleteProgram(program.id);
        for (auto& [name, variable] : m_variables)
            if (variable.owned) m_gl->glDeleteTextures(1, &variable.owned);
    }
    m_programs.clear();
    m_variables.clear();
    m_techniques.clear();
    m_stages.clear();
    m_common.clear();
    m_gl = nullptr;
}

// The first technique of that name wins. The -1 for an unknown name can go straight into
// GetTechnique or ApplyPass, which answer with null and false.
int CGLEffect::FindTechnique(const std::string& name) const
{
    for (size_t i = 0; i < m_techniques.size(); ++i)
        if (m_techniques[i].name == name) return int(i);
    return -1;
}

const CGLEffect::Technique* CGLEffect::GetTechnique(int index) const
{
    return index >= 0 && size_t(index) < m_techniques.size() ? &m_techniques[size_t(index)] : nullptr;
}

// A name with another type counts as not found, so a setter cannot write past the values its type
// stores. The pointer lasts until Release or the next Create.
CGLEffect::Variable* CGLEffect::Find(const std::string& name, Type type)
{
    const auto it = m_variables.find(name);
    return it != m_variables.end() && it->second.type == type ? &it->second : nullptr;
}

const CGLEffect::Variable* CGLEffect::Find(const std::string& name, Type type) const
{
    const auto it = m_variables.find(name);
    return it != m_variables.end() && it->second.type == type ? &it->second : nullptr;
}

bool CGLEffect::SetFloat(const std::string& name, float v)
{
    Variable* var = Find(name, Type::Float);
    if (var) var->values[0] = v;
    return var != nullptr;
}

bool CGLEffect::SetInt(const std::string& name, int v)
{
    Variable* var = Find(name, Type::Int);
    // Values share one float array, so an int is stored as a float, which is exact up to 16777216
    // either side of zero.
    if (var) var->values[0] = float(v);
    return var != nullptr;
}

bool CGLEffect::SetBool(const std::string& name, bool v)
{
    Variable* var = Find(name, Type::Bool);
    if (var) var->values[0] = v ? 1.0f : 0.0f;
    return var != nullptr;
}

// Fills a vec4 or vec3 of that name, setting components not given to zero: three components 1, 2,
// 3 make a vec4 of 1, 2, 3, 0. Surplus components are ignored.
bool CGLEffect::SetVector(const std::string& name, const float* v, int components)
{
    Variable* var = Find(name, Type::Vec4);
    if (!var) var = Find(name, Type::Vec3);
    if (!var || !v) return false;
    for (size_t i = 0; i < var->values.size(); ++i)
        var->values[i] = int(i) < components ? v[i] : 0.0f;
    return true;
}

// Takes the 16 floats row by row, so m[3] is the last column of the first row; ApplyPass has
// OpenGL transpose them on upload.
bool CGLEffect::SetMatrix(const std::string& name, const float m[16])
{
    Variable* var = Find(name, Type::Mat4);
    if (!var || !m) return false;
    std::memcpy(var->values.data(), m, 16 * sizeof(float));
    return true;
}

// Uploads a table as a float texture one row high, with four floats for each entry: 256 entries
// read 1024 floats from rgba. Unlike the other setters it changes texture bindings, so call it
// before ApplyPass and not between it and the draw.
bool CGLEffect::SetTable(const std::string& name, const float* rgba, int entries)
{
    Variable* var = Find(name, Type::Sampler2D);
    if (!var || !rgba || entries <= 0 || !m_gl) return false;
    // The texture is made once and reused; glTexImage2D below replaces its storage, so the number
    // of entries may change between calls.
    if (!var->owned)
    {
        m_gl->glGenTextures(1, &var->owned);
        m_gl->glBindTexture(GL_TEXTURE_2D, var->owned);
        // Entries are fetched by index: no filtering, no mipmaps.
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_gl->glBindTexture(GL_TEXTURE_2D, var->owned);
    m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, entries, 1, 0, GL_RGBA, GL_FLOAT, rgba);
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Puts the table back in use if SetResource had pointed the sampler at another texture.
    var->texture = var->owned;
    return true;
}

bool CGLEffect::SetResource(const std::string& name, unsigned int texture)
{
    Variable* var = Find(name, Type::Sampler2D);
    if (!var) var = Find(name, Type::Sampler3D);
    // Only the handle is noted and ownership stays with the caller, who must keep the texture
    // alive while passes use it. A table made earlier stays in owned for Release to delete.
    if (var) var->texture = texture;
    return var != nullptr;
}

// When the getters return false, v keeps the value the caller gave it.
bool CGLEffect::GetInt(const std::string& name, int& v) const
{
    const Variable* var = Find(name, Type::Int);
    if (var) v = int(var->values[0]);
    return var != nullptr;
}

bool CGLEffect::GetFloat(const std::string& name, float& v) const
{
    const Variable* var = Find(name, Type::Float);
    if (var) v = var->values[0];
    return var != nullptr;
}

bool CGLEffect::GetBool(const std::string& name, bool& v) const
{
    const Variable* var = Find(name, Type::Bool);
    if (var) v = var->values[0] != 0;
    return var != nullptr;
}

// Makes one pass ready for the caller's draw and leaves its program in use. Values set afterwards
// take effect only with another ApplyPass. The target name is not used here, so drawing goes to
// whichever framebuffer is bound. A bad index returns false before any OpenGL call.
bool CGLEffect::ApplyPass(int technique, int pass)
{
    const Technique* t = GetTechnique(technique);
    if (!m_gl || !t || pass < 0 || size_t(pass) >= t->passes.size()) return false;
    const Pass& p = t->passes[size_t(pass)];
    Program& program = m_programs[p.program];
    m_gl->glUseProgram(program.id);
    // OpenGL's default is counter-clockwise, so this must be set for Back and Front to mean what
    // the cull option says.
    m_gl->glFrontFace(GL_CW);
    if (p.cull == Cull::None)
        m_gl->glDisable(GL_CULL_FACE);
    else
    {
        m_gl->glEnable(GL_CULL_FACE);
        m_gl->glCullFace(p.cull == Cull::Back ? GL_BACK : GL_FRONT);
    }
    if (p.depth)
    {
        m_gl->glEnable(GL_DEPTH_TEST);
        m_gl->glDepthFunc(GL_LESS);
        m_gl->glDepthMask(GL_TRUE);
    }
    else
    {
        m_gl->glDisable(GL_DEPTH_TEST);
        // The mask stays off after the pass and also governs glClear, so clearing the depth buffer
        // next needs it turned on again.
        m_gl->glDepthMask(GL_FALSE);
    }
    m_gl->glDisable(GL_BLEND);
    for (const auto& [name, v] : m_variables)
    {
        const GLint location = program.locations[name];
        if (v.type == Type::Sampler2D || v.type == Type::Sampler3D)
        {
            // Textures are bound even if this program does not use the sampler; only the uniform
            // needs a location.
            m_gl->glActiveTexture(GLenum(GL_TEXTURE0 + v.unit));
            m_gl->glBindTexture(v.type == Type::Sampler2D ? GL_TEXTURE_2D : GL_TEXTURE_3D, v.texture);
            if (location >= 0) m_gl->glUniform1i(location, v.unit);
            continue;
        }
        if (location < 0) continue;
        switch (v.type)
        {
        case Type::Float:
            m_gl->glUniform1f(location, v.values[0]);
            break;
        case Type::Int:
        case Type::Bool:
            m_gl->glUniform1i(location, int(v.values[0]));
            break;
        case Type::Vec3:
            m_gl->glUniform3fv(location, 1, v.values.data());
            break;
        case Type::Vec4:
            m_gl->glUniform4fv(location, 1, v.values.data());
            break;
        case Type::Mat4:
            // GL_TRUE transposes the matrix, as the values are stored by rows and OpenGL keeps
            // columns.
            m_gl->glUniformMatrix4fv(location, 1, GL_TRUE, v.values.data());
            break;
        default:
            break;
        }
    }
    // The loop leaves the last sampler's unit active; going back to 0 gives later texture calls a
    // known unit.
    m_gl->glActiveTexture(GL_TEXTURE0);
    return true;
}

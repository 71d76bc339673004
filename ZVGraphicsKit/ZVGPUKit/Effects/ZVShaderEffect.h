#pragma once

// An effect object: a GLSL program built from a vertex and a pixel (fragment) source with
// generated "#define" lines in front, a table of named uniform values and of attribute
// locations, and prepareToDraw, which rebuilds the program when a setting that changes
// the defines has changed, makes it current, sends the uniform values that changed since
// they were last sent, and sets up blending. The caller then binds its vertex data to the
// attribute locations and draws.
//
// Effects run on the caller's current GL context and take no GPU lock.
//
// Defines, each on a line of its own: "#define mediump", "#define lowp", "#define highp"
// (so that sources may carry the precision qualifiers of GLSL ES); then, upper case, the
// name of every attribute declared to need a rebuild that has a location, and of every
// uniform declared so that has a value.
//
// Attribute locations: "a_position" 0, "a_normal" 1, "a_color" 2, "a_texcoord0" to
// "a_texcoord2" 3 to 5, then those of the location table. Uniforms sent besides the
// table: "u_mvp" (projection × model-view), "u_modelview", "u_projection" (mat4) and
// "u_normal" (mat3).
//
// Uniform values by type: integer numbers (int), real numbers (float), ZVGPUVector
// (a float array of its values), lists of numbers (an int array, or a float array when
// the last element is real), ZVGPUTexture2D (a sampler on the unit named by the last
// character of the uniform's name when that is a digit, else on unit 0).

#include <ZVGraphicsKit/ZVGPUKit/Effects/EffectPropertyTransform.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/GL/GL.h>

#include <QString>

#include <map>
#include <memory>
#include <set>

class ZVShaderEffect : public platform::Object {
public:
    // The types uniformTypeForName answers.
    enum UniformType : int {
        UniformTypeNone = -1,
        UniformTypeInteger = 0,
        UniformTypeFloat = 1,
        UniformTypeVector = 2,
        UniformTypeIntegerArray = 3,
        UniformTypeFloatArray = 4,
        UniformTypeTexture = 5,
    };

    ZVShaderEffect() = default;
    ~ZVShaderEffect() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // ---- Making effects (T is ZVShaderEffect or a subclass)
    template <class T = ZVShaderEffect>
    static std::shared_ptr<T> initWithVertexShader(const QString& vertexSource, const QString& pixelSource)
    {
        auto effect = std::make_shared<T>();
        effect->setSources(vertexSource, pixelSource);
        return effect;
    }
    // Both files read as UTF-8. A vertex file that cannot be read is logged (ERROR
    // "Error reading vertex shader at path …") and leaves no vertex source; a pixel file
    // that cannot be read is logged the same way and gives null.
    template <class T = ZVShaderEffect>
    static std::shared_ptr<T> initWithVertexShaderPath(const QString& vertexPath, const QString& pixelPath)
    {
        auto effect = std::make_shared<T>();
        return effect->readSources(vertexPath, pixelPath) ? effect : nullptr;
    }

    // ---- Configuring
    zvgpu::EffectPropertyTransform& transform() { return m_transform; }
    const zvgpu::EffectPropertyTransform& transform() const { return m_transform; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }

    // Declares a name; with needsRecompile its presence (a value, a location) becomes a
    // define of the program.
    virtual void addUniform(const QString& name, bool needsRecompile);
    virtual void addAttribute(const QString& name, bool needsRecompile);
    // Declares the name when new and stores the value (nil removes it); a uniform whose
    // presence is a define asks for a rebuild.
    virtual void setValueForUniform(const platform::Value& value, const QString& name);
    // Declares the name when new; a negative location removes it. An attribute whose
    // presence is a define asks for a rebuild.
    virtual void setLocation(int location, const QString& attribute);
    platform::Value valueForUniform(const QString& name) const;

    // ---- Drawing
    // Rebuilds the program when needed, makes it current and sends the changed values
    // (ERROR "No program for shader …" when there is no program); sets up blending in
    // every case.
    virtual void prepareToDraw();
    GLuint program() const { return m_program; }
    bool needsRecompile() const { return m_needsRecompile; }

    // The location recorded for the uniform, or -1.
    virtual GLint uniformForName(const QString& name) const;
    // UniformTypeFloat for numbers of type code 'f' or 'd', UniformTypeInteger for the others.
    virtual int uniformTypeForNumber(const platform::Value& number) const;
    // The type of the uniform's value (UniformTypeNone without one or for other kinds).
    virtual int uniformTypeForName(const QString& name) const;
    // Whether the value differs from the one last sent under the name; if so it becomes
    // the last sent.
    virtual bool uniform(const QString& name, const platform::Value& changedValue);
    // The last value sent per uniform name (matrices as their bytes).
    const std::map<QString, platform::Value>& currentUniformsValues() const { return m_currentUniformsValues; }

    // The defines the program is built with now.
    QString defines() const;
    virtual void appendDefinesTo(QString& defines) const;

    QString description() const override;

protected:
    // The steps of building and drawing, overridden by the subclasses.
    virtual void updateLocationForUniform(const QString& name);
    virtual void bindAttributes();
    virtual void bindUniforms();
    // Deletes the old program, builds the new one from the defines and the sources; false
    // after an ERROR line when a shader does not compile or the program does not link.
    virtual bool compileShader();
    virtual void updateUniformsValues();
    virtual void setupBlending() {}

    void setSources(const QString& vertexSource, const QString& pixelSource);
    bool readSources(const QString& vertexPath, const QString& pixelPath);
    void setNeedsRecompile() { m_needsRecompile = true; }

    // Sends a value of the table to the current program by its type.
    void sendUniform(const QString& name, GLint location, const platform::Value& value);

private:
    zvgpu::EffectPropertyTransform m_transform;
    std::set<QString> m_uniformsNames;
    std::map<QString, GLint> m_uniformsLocation;
    std::map<QString, platform::Value> m_uniformsValues;
    std::set<QString> m_uniformNeedsRecompile;
    std::set<QString> m_attributesNames;
    std::map<QString, int> m_attributesLocations;
    std::set<QString> m_attributesNeedsRecompile;
    // Uniform names whose location has been asked of the current program.
    std::set<QString> m_uniformsLookedUp;
    GLuint m_program = 0;
    QString m_vertSource;
    QString m_pixSource;
    bool m_needsRecompile = true;
    QString m_label;
    std::map<QString, platform::Value> m_currentUniformsValues;
};

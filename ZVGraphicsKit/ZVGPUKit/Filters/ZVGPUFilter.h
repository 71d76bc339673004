#pragma once

// A named picture filter that runs on the GPU, used the way one uses a Core Image
// filter: made by name, given its parameters by key-value coding, an input picture
// ("inputImage"), and asked for "outputImage". A plain filter is one GLSL program applied
// in one render pass; its program and parameter list come from its filter description,
// the resource "<name>.filter" (beside the other resources or in "Filters"). Subclasses
// register under a name and override outputImage to chain passes.
//
// The shader interface every filter program implements:
//   attribute "vertices" (location 0): the quad corners (-1, -1) (1, -1) (-1, 1) (1, 1)
//   attribute "uv" (location 1): texture coordinates (0, 0) to (maxS, maxT) of the picture
//   uniform mat4 "matrix" (the identity unless a caller passes one)
//   uniform sampler2D "sampler2d": the picture being filtered, on unit 0
//   one uniform per parameter, named as the parameter: float for real numbers, int (or
//     bool) for integer and boolean numbers, float to vec4 for vectors of 1 to 4 values
//     (vec2 for positions and offsets of more), vec4 for colours, sampler2D (units 1, 2,
//     ... in key order) for pictures
//   float "textureWidth", "textureHeight" (the result texture), "imageWidth",
//     "imageHeight" (the result's content), "maxS", "maxT" (of the result texture)
//   with "inputAngle" (radians): float "sinAngle", "cosAngle" and mat2 "rot0", "rot5",
//     "rot25", "rot45" (the rotation (s, -c, c, s) of the angle plus 0, 5, 25 and 45
//     times 180/pi, in radians, column-major)
//   gl_FragColor is the result pixel (the target starts transparent black; no blending).
//
// Reserved parameters: "ZVPixelFormat" (format of the results; absent: half-float RGBA
// where the GPU renders into it, else 8-bit RGBA), "disable" (YES: the output is the
// input picture itself), "inputAngle" (see above).

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/GL/GL.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class ZVGPUImage;

class ZVGPUFilter : public platform::Object {
public:
    // Program number of a plain copy pass: the pass draws with the default pass-through
    // program and sets no uniforms.
    static constexpr GLuint CopyProgram = 0xFFFFFFFFu;

    using Constructor = std::function<std::shared_ptr<ZVGPUFilter>(const QString& name)>;

    ZVGPUFilter() = default;
    ~ZVGPUFilter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // ---- The registry
    // The constructor (which makes the filter of a subclass by name) is kept under the
    // name; a second registration replaces the first. Subclasses register from the kit's
    // start-up. The attributes are not used.
    static void registerFilterName(const QString& name, Constructor constructor, const platform::ValueMap& classAttributes);
    // A filter of the class registered under the name, else a plain filter of that name;
    // null for a null name and for a filter whose shaders do not build.
    static std::shared_ptr<ZVGPUFilter> filterWithName(const QString& name);

    // ---- Making filters
    // A filter of class T (ZVGPUFilter or a subclass) built from the description of the
    // name (see build); null when its shaders fail to compile or link.
    template <class T = ZVGPUFilter>
    static std::shared_ptr<T> initWithName(const QString& name)
    {
        auto filter = std::make_shared<T>();
        return filter->build(name) ? filter : nullptr;
    }
    // The same with the name of the class: "ZVGPU" becomes "CI" within the first five
    // characters, then "ZVCI" "CI" within the first four (ZVCIGloomFilter: "CIGloomFilter").
    template <class T = ZVGPUFilter>
    static std::shared_ptr<T> init()
    {
        return initWithName<T>(filterNameForClassName(T::staticClassInfo().name()));
    }
    static QString filterNameForClassName(const QString& className);

    bool isValid() const { return m_program != 0; }
    const QString& name() const { return m_name; }
    GLuint program() const { return m_program; }

    // The resource of that exact file name, else the same in "Filters"; null when neither
    // exists or the name is no plain file name.
    virtual QString pathForResource(const QString& fileName) const;

    // ---- Parameters
    // For every input key but "inputImage" that has a "CIAttributeDefault": numbers
    // ("NSNumber") as they are, colours ("CIColor", "ZVCIColor") and vectors ("CIVector")
    // from their arrays. Parameters without a default stay.
    virtual void setDefaults();
    // Keys that are not properties are parameters: a value is stored, nil removes it.
    void setValueForUndefinedKey(const platform::Value& value, QStringView key) override;
    platform::Value valueForUndefinedKey(QStringView key) const override;
    const platform::ValueMap& parameters() const { return m_parameters; }

    virtual std::shared_ptr<ZVGPUImage> inputImage() const;
    virtual void setInputImage(std::shared_ptr<ZVGPUImage> image);
    virtual QStringList inputKeys() const { return m_inputKeys; }
    virtual QStringList outputKeys() const { return m_outputKeys; }
    virtual platform::ValueMap attributes() const { return m_attributes; }

    // ---- Rendering
    // The input picture itself when "disable" is YES; else one render pass of the input
    // with the filter's program and parameters. Each call renders again.
    virtual std::shared_ptr<ZVGPUImage> outputImage();

    // One render pass: the image drawn with the program (0: the image itself comes back,
    // nothing is drawn; CopyProgram: a plain copy) into a new texture of the format of
    // "ZVPixelFormat", the pixel size of the filter's input picture and the content size
    // of the image's extent, the parameters sent as uniforms.
    std::shared_ptr<ZVGPUImage> _renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                             const platform::ValueMap& parameters, const float* matrix, float scale);
    std::shared_ptr<ZVGPUImage> _renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                             const platform::ValueMap& parameters, const float* matrix);
    std::shared_ptr<ZVGPUImage> _renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                             const platform::ValueMap& parameters);

    // The pixel format of passes without "ZVPixelFormat", decided at the first pass: 6
    // where the GL has ARB_color_buffer_float, else 1 (WARN "GPU doesn't support float
    // pixel format").
    static int defaultPixelFormat();

    // The program built for the filter's name (0 when none yet); recording it and
    // counting the live filters of the name.
    GLuint _sharedProgram() const;
    void _use();
    void _unuse();

    QString description() const override;

protected:
    // Reads the description, builds or reuses the program of the name and sets the
    // sampler. False (after an ERROR line) when a shader fails to compile or link; true,
    // with no program, when there is no valid context.
    bool build(const QString& name);
    virtual void _bindAttributes() {}

    platform::ValueMap m_parameters;

private:
    QString m_name;
    mutable std::mutex m_inputLock;
    std::shared_ptr<ZVGPUImage> m_inputImage;
    QStringList m_inputKeys;
    QStringList m_outputKeys;
    platform::ValueMap m_attributes;
    GLuint m_program = 0;
    bool m_used = false;   // counted among the live filters of the name
};

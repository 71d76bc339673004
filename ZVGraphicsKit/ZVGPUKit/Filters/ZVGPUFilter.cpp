/*
 * Creates image filters by name and runs them as GPU passes. filterWithName uses a registered
 * constructor or falls back to initWithName; build reads a description and shader sources from the
 * bundle, or takes the built-in ones, and links a program that filters of the same name share.
 * Parameters set by key gather in m_parameters, and outputImage passes them with the input picture
 * to _renderImage, which draws into a new texture. Constructors and programs sit in two
 * process-wide tables, each with its own lock, while setting uniforms and drawing take a further
 * lock obtained for the program.
 */
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/FramebufferCalls.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GLErrorCheck.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ProgramUseLock.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ShaderProgram.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>
#include <ZVFoundation/Resources/NSString+ZVCategory.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// The picture has its own field and lock, so the loops over keys and parameters skip this one.
const QString kInputImageKey = QStringLiteral("inputImage");
// A value under this key takes the place of defaultPixelFormat() in _renderImage.
const QString kPixelFormatKey = QStringLiteral("ZVPixelFormat");
const QString kDisableKey = QStringLiteral("disable");
const QString kInputAngleKey = QStringLiteral("inputAngle");

// A filter that brings only a fragment shader runs with this vertex shader, so it has to read its
// coordinates from the varying myTexCoord.
const char* const kBuiltInVertexShader =
    "attribute vec4 vertices; attribute vec4 uv; uniform mat4 matrix; varying vec2 myTexCoord; void main(void) { myTexCoord = uv.st; gl_Position = matrix * vertices; }";
// Writes each sampled colour unchanged, so a filter without a fragment source copies its picture.
const char* const kBuiltInFragmentShader =
    "uniform sampler2D sampler2d; varying vec2 myTexCoord; void main (void) { gl_FragColor = texture2D(sampler2d,myTexCoord); }";

// Filter names to the constructors of the classes registered for them.
struct Registry {
    std::mutex lock;
    std::map<QString, ZVGPUFilter::Constructor> constructors;
};

Registry& registry()
{
    // Allocated and never freed, so the table is still there for code that runs while static
    // objects are destroyed at exit.
    static Registry* r = new Registry;
    return *r;
}

// Programs by filter name, built once and kept for the life of the process, and the
// count of live filters of each name.
struct Programs {
    // Guards both maps, so a program and the count for its name can be updated in one step.
    std::mutex lock;
    std::map<QString, GLuint> programs;
    std::map<QString, int> liveNames;
};

Programs& programs()
{
    // Never freed either: a filter destroyed during exit still reaches this table through _unuse.
    static Programs* p = new Programs;
    return *p;
}

// 0 means not worked out yet; defaultPixelFormat() fills it in on first use.
std::atomic<int> gDefaultPixelFormat{0};

// A filter name names files: it must be a plain file name.
bool isPlainFileName(const QString& name)
{
    // "Blur" passes, while "../Blur" fails on the slash, so no part of a name is taken as a
    // folder.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." && name != u"..";
}

}  // namespace

const platform::ClassInfo& ZVGPUFilter::staticClassInfo()
{
    // Reading outputImage by key renders, and outputImage() is not const, hence the const_cast. It
    // is given no setter.
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVGPUFilter, platform::Object>("ZVGPUFilter")
            .property("inputImage", &ZVGPUFilter::inputImage, &ZVGPUFilter::setInputImage)
            .property(
                "outputImage",
                [](const ZVGPUFilter& filter) { return platform::Value(const_cast<ZVGPUFilter&>(filter).outputImage()); },
                nullptr)
            .build();
    return info;
}

// ---- The registry

void ZVGPUFilter::registerFilterName(const QString& name, Constructor constructor, const platform::ValueMap&)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Registering a name again replaces its constructor.
    r.constructors[name] = std::move(constructor);
}

std::shared_ptr<ZVGPUFilter> ZVGPUFilter::filterWithName(const QString& name)
{
    if (name.isNull())
        return nullptr;
    // The constructor is copied out and called after the lock is released. std::mutex is not
    // recursive, so a constructor that asked for another filter by name would otherwise deadlock.
    Constructor constructor;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto found = r.constructors.find(name);
        if (found != r.constructors.end())
            constructor = found->second;
    }
    if (constructor)
        return constructor(name);
    return initWithName(name);
}

QString ZVGPUFilter::filterNameForClassName(const QString& className)
{
    QString name = className;
    // "ZVGPUBlur" and "ZVCIBlur" both become "CIBlur"; a name with neither prefix comes back
    // unchanged. After the first replacement the name starts with "CI", so the second test cannot
    // match as well.
    if (name.startsWith(QStringLiteral("ZVGPU")))
        name.replace(0, 5, QStringLiteral("CI"));
    if (name.startsWith(QStringLiteral("ZVCI")))
        name.replace(0, 4, QStringLiteral("CI"));
    return name;
}

// ---- Building

QString ZVGPUFilter::pathForResource(const QString& fileName) const
{
    if (!isPlainFileName(fileName))
        return QString();
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    // The bundle's top level is asked first, so a file there hides one of the same name in
    // Filters.
    QString path = bundle.pathForResource(fileName);
    if (path.isEmpty())
        path = bundle.pathForResource(QStringLiteral("Filters/") + fileName);
    return path;
}

bool ZVGPUFilter::build(const QString& name)
{
    m_name = name;
    // Emptied before setDefaults fills it, so no parameter of an earlier build remains.
    m_parameters.clear();

    platform::ValueMap description;
    if (isPlainFileName(name)) {
        QString path = pathForResource(name + QStringLiteral(".filter"));
        if (!path.isEmpty())
            description = ZVCategory::ZVMetaData(path).toMap();
    }

    // Gives empty bytes both for a file that is not found and for one that cannot be read; further
    // down, empty means that the built-in source is used.
    auto readSource = [this](const QString& fileName) -> QByteArray {
        const QString path = pathForResource(fileName);
        if (path.isEmpty())
            return QByteArray();
        const std::optional<QString> text = ZVCategory::ZVMetaData(path, QStringConverter::Utf8);
        return text ? text->toUtf8() : QByteArray();
    };
    auto strings = [](const platform::Value& value) {
        QStringList list;
        for (const platform::Value& item : value.toList())
            list << item.toString();
        return list;
    };

    QByteArray fragmentSource;
    QByteArray vertexSource;
    if (!description.isEmpty()) {
        m_inputKeys = strings(description.value(QStringLiteral("inputKeys")));
        m_outputKeys = strings(description.value(QStringLiteral("outputKeys")));
        m_attributes = description.value(QStringLiteral("attributes")).toMap();
        // setDefaults works from inputKeys() and attributes(), so the keys and attributes are
        // stored before it runs.
        setDefaults();
        // Shader text inside the description wins; the path is looked at only when there is none.
        // The vertex shader follows the same rule.
        const platform::Value fragment = description.value(QStringLiteral("fragmentShader"));
        fragmentSource = !fragment.isNil() ? fragment.toString().toUtf8()
                                           : readSource(description.value(QStringLiteral("fragmentShaderPath")).toString());
        const platform::Value vertex = description.value(QStringLiteral("vertexShader"));
        vertexSource = !vertex.isNil() ? vertex.toString().toUtf8()
                                       : readSource(description.value(QStringLiteral("vertShaderPath")).toString());
    } else {
        // Without a description the sources are files named after the filter: "Blur" looks for
        // "Blur.vert" and "Blur.frag". There are then no keys, attributes or defaults.
        if (isPlainFileName(name)) {
            vertexSource = readSource(name + QStringLiteral(".vert"));
            fragmentSource = readSource(name + QStringLiteral(".frag"));
        }
        m_inputKeys.clear();
        m_outputKeys.clear();
        m_attributes.clear();
    }
    if (fragmentSource.isEmpty())
        fragmentSource = kBuiltInFragmentShader;
    if (vertexSource.isEmpty())
        vertexSource = kBuiltInVertexShader;

    zvgpu::GPUScope scope;
    // A missing context does not fail the build, but the filter gets no program and is not
    // counted. While m_program is 0, _renderImage hands back the picture it is given.
    if (!scope.context()->isValid()) {
        ZV_DEBUG(QStringLiteral("No valid context to build filter '%1'").arg(name));
        return true;
    }
    {
        Programs& p = programs();
        // Held through compiling and linking, so when two threads build the same name, one links
        // the program and the other finds it in the table.
        std::lock_guard guard(p.lock);
        auto found = p.programs.find(name);
        GLuint program = found != p.programs.end() ? found->second : 0;
        // A name already in the table reuses its program, whatever sources were read above; they
        // are compiled only when the name has none.
        if (!program) {
            QString log;
            const GLuint fragment = zvgpu::ShaderProgram::compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
            // The failure paths leave before the count is raised and m_used is set, so the
            // destructor has nothing to take off.
            if (!fragment) {
                ZV_ERROR(QStringLiteral("[%1] Failed to compile frag shader: %2").arg(name, log));
                return false;
            }
            const GLuint vertex = zvgpu::ShaderProgram::compile(GL_VERTEX_SHADER, vertexSource, &log);
            if (!vertex) {
                glDeleteShader(fragment);
                ZV_ERROR(QStringLiteral("[%1] Failed to compile vertex shader: %2").arg(name, log));
                return false;
            }
            program = zvgpu::ShaderProgram::link(fragment, vertex, &log);
            if (!program) {
                ZV_ERROR(QStringLiteral("[%1] Failed to link    vertex shader: %2").arg(name, log));
                return false;
            }
        }
        m_program = program;
        // Recorded under the name and counted, inside the same section as the lookup.
        p.programs[name] = program;
        ++p.liveNames[name];
        m_used = true;
    }
    _bindAttributes();
    // Uniform values belong to the program object, which filters on other threads share, so even
    // this one is set under the program's lock.
    std::lock_guard use(zvgpu::ProgramUseLock::forProgram(m_program));
    glUseProgram(m_program);
    const GLint sampler = glGetUniformLocation(m_program, "sampler2d");
    // Unit 0 is kept for the drawn picture; _renderImage numbers the pictures among the parameters
    // from 1.
    if (sampler >= 0)
        glUniform1i(sampler, 0);
    else
        ZV_WARN(QStringLiteral("[%1/%2] No 'sampler2d' uniform").arg(name).arg(m_program));
    glUseProgram(0);
    ZV_GL_CHECK();
    return true;
}

ZVGPUFilter::~ZVGPUFilter()
{
    _unuse();
}

GLuint ZVGPUFilter::_sharedProgram() const
{
    Programs& p = programs();
    std::lock_guard guard(p.lock);
    // Answers with the program recorded under the name, or 0 when there is none; m_program is not
    // consulted.
    auto found = p.programs.find(m_name);
    return found != p.programs.end() ? found->second : 0;
}

void ZVGPUFilter::_use()
{
    Programs& p = programs();
    std::lock_guard guard(p.lock);
    // Puts this filter's own program under the name, replacing any other, so later builds of that
    // name pick it up.
    p.programs[m_name] = m_program;
    ++p.liveNames[m_name];
    m_used = true;
}

void ZVGPUFilter::_unuse()
{
    // m_used is cleared at the end, so a second call takes nothing more off the count.
    if (!m_used)
        return;
    Programs& p = programs();
    std::lock_guard guard(p.lock);
    auto found = p.liveNames.find(m_name);
    // The last filter of a name removes the count's entry, but the program stays in its own map
    // for the next filter of that name.
    if (found != p.liveNames.end() && --found->second <= 0)
        p.liveNames.erase(found);
    m_used = false;
}

// ---- Parameters

void ZVGPUFilter::setDefaults()
{
    const QStringList keys = inputKeys();
    const platform::ValueMap attributesByKey = attributes();
    for (const QString& key : keys) {
        if (key == kInputImageKey)
            continue;
        const platform::ValueMap attribute = attributesByKey.value(key).toMap();
        const platform::Value defaultValue = attribute.value(QStringLiteral("CIAttributeDefault"));
        // A key without a default stays out of the parameters until someone sets it.
        if (defaultValue.isNil())
            continue;
        // The attribute's class decides what is stored: the list 1, 0, 0, 1 becomes a ZVGPUColor
        // under CIColor and a ZVGPUVector under CIVector. Defaults of classes not named here are
        // passed over.
        const QString kind = attribute.value(QStringLiteral("CIAttributeClass")).toString();
        if (kind == u"NSNumber")
            setValueForKey(defaultValue, key);
        else if (kind == u"CIColor" || kind == u"ZVCIColor")
            setValueForKey(platform::Value(ZVGPUColor::colorWithArray(defaultValue.toList())), key);
        else if (kind == u"CIVector")
            setValueForKey(platform::Value(ZVGPUVector::vectorWithArray(defaultValue.toList())), key);
    }
}

void ZVGPUFilter::setValueForUndefinedKey(const platform::Value& value, QStringView key)
{
    // Parameters are stored under their key, which _renderImage later uses as the uniform's name.
    // Nil removes the entry, so a stored parameter is never nil.
    changeValueForKey(key, [&] {
        if (value.isNil())
            m_parameters.remove(key.toString());
        else
            m_parameters.insert(key.toString(), value);
    });
}

platform::Value ZVGPUFilter::valueForUndefinedKey(QStringView key) const
{
    return m_parameters.value(key.toString());
}

std::shared_ptr<ZVGPUImage> ZVGPUFilter::inputImage() const
{
    // The shared pointer is copied under the lock, so the picture stays alive for the caller even
    // if another thread sets a new one.
    std::lock_guard guard(m_inputLock);
    return m_inputImage;
}

void ZVGPUFilter::setInputImage(std::shared_ptr<ZVGPUImage> image)
{
    changeValueForKey(kInputImageKey, [&] {
        // Held for the move alone, so whatever changeValueForKey does outside this callback can
        // call inputImage() without meeting the lock.
        std::lock_guard guard(m_inputLock);
        m_inputImage = std::move(image);
    });
}

// ---- Rendering

std::shared_ptr<ZVGPUImage> ZVGPUFilter::outputImage()
{
    if (valueForKey(kDisableKey).toBool())
        return inputImage();
    // No result is kept: with a program present, each call renders again into a new texture.
    return _renderImage(inputImage(), m_program, m_parameters);
}

int ZVGPUFilter::defaultPixelFormat()
{
    int format = gDefaultPixelFormat.load();
    if (format != 0)
        return format;
    {
        zvgpu::GPUScope scope;
        const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // 6 when the extension string lists GL_ARB_color_buffer_float, otherwise 1; a null string
        // gives 1 too. The answer is stored for the whole process, so later calls skip the query
        // and the warning.
        format = extensions && std::strstr(extensions, "GL_ARB_color_buffer_float") ? 6 : 1;
    }
    if (format == 1)
        ZV_WARN(QStringLiteral("GPU doesn't support float pixel format"));
    gDefaultPixelFormat = format;
    return format;
}

namespace {

// Sends one parameter to the program current; pictures take the next free unit.
void setUniform(GLuint program, const QString& key, const platform::Value& value, const platform::ValueMap& attributes,
                GLint* nextUnit)
{
    const QByteArray name = key.toUtf8();
    const GLint location = glGetUniformLocation(program, name.constData());
    if (value.isNumber()) {
        if (location >= 0) {
            // The stored type of the number picks the call, and GL refuses a mismatch: a float
            // uniform needs a real value, not the integer 2.
            const char type = value.typeCode();
            if (type == 'f' || type == 'd')
                glUniform1f(location, value.toFloat());
            else
                glUniform1i(location, GLint(value.toInt()));
        }
        // Tried even when the program has no inputAngle uniform, since a shader may use only the
        // values derived from it.
        if (key == kInputAngleKey) {
            const float a = value.toFloat();
            const GLint sinAngle = glGetUniformLocation(program, "sinAngle");
            if (sinAngle >= 0)
                glUniform1f(sinAngle, float(std::sin(double(a))));
            const GLint cosAngle = glGetUniformLocation(program, "cosAngle");
            if (cosAngle >= 0)
                glUniform1f(cosAngle, float(std::cos(double(a))));
            // 5, 25 and 45 times 180/pi, added to the angle in radians.
            const struct {
                const char* name;
                float offset;
            } rotations[] = {{"rot0", 0.0f}, {"rot5", 286.4789f}, {"rot25", 1432.3945f}, {"rot45", 2578.31f}};
            for (const auto& rotation : rotations) {
                const GLint at = glGetUniformLocation(program, rotation.name);
                if (at < 0)
                    continue;
                const float theta = a + rotation.offset;
                const float s = std::sin(theta);
                const float c = std::cos(theta);
                // GL reads this column by column: the first column is (s, -c), the second (c, s).
                // For rot0 at angle 0 that makes (0, -1) and (1, 0).
                const GLfloat matrix[4] = {s, -c, c, s};
                glUniformMatrix2fv(at, 1, GL_FALSE, matrix);
            }
        }
        return;
    }
    if (location < 0)
        return;
    if (const std::shared_ptr<ZVGPUColor> color = value.objectAs<ZVGPUColor>()) {
        glUniform4f(location, float(color->red()), float(color->green()), float(color->blue()), float(color->alpha()));
    } else if (const std::shared_ptr<ZVGPUVector> vector = value.objectAs<ZVGPUVector>()) {
        const std::size_t n = vector->count();
        const QString type = attributes.value(key).toMap().value(QStringLiteral("CIAttributeType")).toString();
        const float* v = vector->values().data();
        // Positions and offsets longer than two keep their first two numbers: 10, 20, 30 sends 10,
        // 20. Other vectors go by their length, and one with no numbers or more than four sends
        // nothing.
        if ((type == u"CIAttributeTypePosition" || type == u"CIAttributeTypeOffset") && n > 2)
            glUniform2f(location, v[0], v[1]);
        else if (n == 1)
            glUniform1f(location, v[0]);
        else if (n == 2)
            glUniform2f(location, v[0], v[1]);
        else if (n == 3)
            glUniform3f(location, v[0], v[1], v[2]);
        else if (n == 4)
            glUniform4f(location, v[0], v[1], v[2], v[3]);
    } else if (const std::shared_ptr<ZVGPUImage> picture = value.objectAs<ZVGPUImage>()) {
        // Reached only when the program has a location for the key, so a picture the shader does
        // not use takes no unit.
        const GLint unit = (*nextUnit)++;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        if (const std::shared_ptr<ZVGPUTexture2D>& texture = picture->texture())
            texture->_waitForWriting();
        glBindTexture(GL_TEXTURE_2D, picture->textureName());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glUniform1i(location, unit);
        // Back to unit 0, because texture calls that choose no unit act on the active one.
        glActiveTexture(GL_TEXTURE0);
    }
}

void setFloatUniform(GLuint program, const char* name, float value)
{
    const GLint location = glGetUniformLocation(program, name);
    if (location >= 0)
        glUniform1f(location, value);
}

}  // namespace

std::shared_ptr<ZVGPUImage> ZVGPUFilter::_renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                                      const platform::ValueMap& parameters, const float* matrix, float scale)
{
    // 0 means there is nothing to run, and the picture comes back as it is. CopyProgram is
    // different: it asks for a real pass into a new texture, drawn with program 0.
    if (program == 0)
        return image;
    const bool copy = program == CopyProgram;
    if (copy)
        program = 0;

    zvgpu::GPUScope scope;
    const int pixelFormat = [this] {
        const platform::Value format = valueForKey(kPixelFormatKey);
        return format.isNil() ? defaultPixelFormat() : int(format.toInt());
    }();

    // The result has the pixel size of the filter's own input picture, whatever this pass
    // draws (the passes of a chain keep one size); the drawn picture's when there is none.
    const std::shared_ptr<ZVGPUImage> input = inputImage();
    const platform::Size pixels = (input && input->texture()) ? input->textureSize()
                                  : image                     ? image->textureSize()
                                                              : platform::Size(0, 0);
    // Without a picture the content size is zero and the pass only clears its result.
    const platform::Size content = image ? image->extent().size : platform::Size(0, 0);
    const std::shared_ptr<ZVGPUTexture2D> result = ZVGPUTexture2D::initWithData(
        nullptr, pixelFormat, std::uint64_t(pixels.width), std::uint64_t(pixels.height), content);

    const zvgpu::FramebufferCalls fb = zvgpu::FramebufferCalls::forContext(scope.context().get());
    GLint previousFramebuffer = 0;
    // The caller may be drawing into a framebuffer of its own, so its binding is saved here and
    // restored after the pass, as the viewport is.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    // Framebuffer objects are not shared between contexts, so one is made and deleted within the
    // pass instead of being kept with the filter.
    GLuint framebuffer = 0;
    fb.genFramebuffers(1, &framebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, result->name(), 0);
    const GLenum status = fb.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ZV_ERROR(QStringLiteral("Framebuffer error : status = 0x%1").arg(status, 0, 16));
    ZV_GL_CHECK();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, GLsizei(content.width), GLsizei(content.height));
    glDisable(GL_DEPTH_TEST);
    // glClear is not limited by the viewport, so pixels of the texture outside the content area
    // become transparent too.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ZV_GL_CHECK();

    // Two parameter pictures take units 1 and 2 and leave this at 3, which the clean-up below
    // relies on.
    GLint nextUnit = 1;
    {
        // Uniforms and the draw call under the program's lock (the program is shared by
        // every thread's context).
        std::lock_guard use(zvgpu::ProgramUseLock::forProgram(program));
        if (program != 0) {
            glUseProgram(program);
            const platform::ValueMap attributesByKey = attributes();
            for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry) {
                if (entry.key() == kInputImageKey)
                    continue;
                setUniform(program, entry.key(), entry.value(), attributesByKey, &nextUnit);
            }
            // These are sent with glUniform1f, so a shader that wants them has to declare them as
            // float, the pixel sizes included.
            setFloatUniform(program, "textureWidth", float(result->pixelsWide()));
            setFloatUniform(program, "textureHeight", float(result->pixelsHigh()));
            setFloatUniform(program, "imageWidth", float(result->contentSize().width));
            setFloatUniform(program, "imageHeight", float(result->contentSize().height));
            setFloatUniform(program, "maxS", result->maxS());
            setFloatUniform(program, "maxT", result->maxT());
            // The values stay in the program object when it is no longer current, so they still
            // hold when renderWithMatrix is given the program.
            glUseProgram(0);
            ZV_GL_CHECK();
        }
        if (image)
            image->renderWithMatrix(matrix, program, scale);
    }

    // The former framebuffer is bound before the temporary one is deleted; deleting the bound one
    // would leave binding 0 instead.
    fb.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    fb.deleteFramebuffers(1, &framebuffer);
    // With nextUnit at 3 this empties units 2, 1 and 0. Counting down leaves unit 0 active at the
    // end.
    for (GLint unit = nextUnit - 1; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Called once the drawing into the result has been issued; its counterpart _waitForWriting is
    // called in setUniform before a picture's texture is bound.
    result->_finishWriting();
    ZV_GL_CHECK();
    return ZVGPUImage::initWithTexture(result);
}

std::shared_ptr<ZVGPUImage> ZVGPUFilter::_renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                                      const platform::ValueMap& parameters, const float* matrix)
{
    return _renderImage(image, program, parameters, matrix, 1.0f);
}

std::shared_ptr<ZVGPUImage> ZVGPUFilter::_renderImage(const std::shared_ptr<ZVGPUImage>& image, GLuint program,
                                                      const platform::ValueMap& parameters)
{
    // The shorter forms only fill in a null matrix and a scale of 1, so one body does the
    // rendering for all three.
    return _renderImage(image, program, parameters, nullptr, 1.0f);
}

QString ZVGPUFilter::description() const
{
    // The last two texts go in through one arg call, which replaces both markers in a single pass,
    // so a "%4" inside the filter's name is not taken for a marker.
    return QStringLiteral("<%1:0x%2 %3 %4>")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(m_name, m_attributes.value(QStringLiteral("CIAttributeFilterName")).toString());
}

/*
 * Turns source text, named values and attribute locations into a linked GL program and keeps that
 * program's uniforms in step with the value table. The setters make no GL calls: they edit tables
 * and at most raise m_needsRecompile, so the work waits for prepareToDraw, which needs a current
 * context. There compileShader links the program and records locations through bindUniforms, then
 * updateUniformsValues walks the matrices and the table, and sendUniform picks the GL call. The
 * location cache, the set of names looked up and the last-sent values describe one program only,
 * so compileShader empties them together.
 */
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVShaderEffect.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ShaderProgram.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QFile>

#include <vector>

namespace {

const QString kMVP = QStringLiteral("u_mvp");
const QString kModelview = QStringLiteral("u_modelview");
const QString kProjection = QStringLiteral("u_projection");
const QString kNormal = QStringLiteral("u_normal");

// A text file as UTF-8, or the reason it cannot be read.
bool readText(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    // Failing to open is the only error reported, and text is written on success alone, so the
    // caller's string is untouched otherwise.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

QByteArray bytesOf(const float* values, int count)
{
    // The array copies the bytes, so a matrix kept among the last-sent values outlives the local
    // it came from: 16 floats give 64 bytes, 9 give 36.
    return QByteArray(reinterpret_cast<const char*>(values), qsizetype(sizeof(float)) * count);
}

// The texture unit a sampler uniform's name asks for: its last character when that is a
// digit, else 0.
GLint unitForName(const QString& name)
{
    // Only the final character counts: "mask3" asks for unit 3 and "mask12" for unit 2. An empty
    // name gives a null character, which is no digit, hence unit 0.
    const QChar last = name.isEmpty() ? QChar() : name.back();
    return last >= u'0' && last <= u'9' ? GLint(last.unicode() - u'0') : 0;
}

}  // namespace

const platform::ClassInfo& ZVShaderEffect::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVShaderEffect, platform::Object>("ZVShaderEffect").build();
    return info;
}

ZVShaderEffect::~ZVShaderEffect()
{
    if (!m_program)
        return;
    // Programs belong to the share group, so any of its contexts may delete this one; the
    // scope brings the thread's own when it has none.
    zvgpu::GPUScope scope;
    // A program that is still current is only marked for deletion, so it is made not current
    // first.
    glUseProgram(0);
    glDeleteProgram(m_program);
}

// ---- Making effects

void ZVShaderEffect::setSources(const QString& vertexSource, const QString& pixelSource)
{
    m_vertSource = vertexSource;
    m_pixSource = pixelSource;
    m_needsRecompile = true;
}

bool ZVShaderEffect::readSources(const QString& vertexPath, const QString& pixelPath)
{
    QString error;
    if (!readText(vertexPath, &m_vertSource, &error)) {
        ZV_ERROR(QStringLiteral("Error reading vertex shader at path %1 : %2").arg(vertexPath, error));
        // A missing vertex file does not stop the load: the source is emptied, the pixel file is
        // still read, and the result depends on that second file.
        m_vertSource.clear();
    }
    if (!readText(pixelPath, &m_pixSource, &error)) {
        ZV_ERROR(QStringLiteral("Error reading pixel shader at path %1 : %2").arg(pixelPath, error));
        return false;
    }
    m_needsRecompile = true;
    return true;
}

// ---- Configuring

void ZVShaderEffect::addUniform(const QString& name, bool needsRecompile)
{
    m_uniformsNames.insert(name);
    if (needsRecompile)
        m_uniformNeedsRecompile.insert(name);
}

void ZVShaderEffect::addAttribute(const QString& name, bool needsRecompile)
{
    m_attributesNames.insert(name);
    if (needsRecompile)
        m_attributesNeedsRecompile.insert(name);
}

void ZVShaderEffect::setValueForUniform(const platform::Value& value, const QString& name)
{
    m_uniformsNames.insert(name);
    if (value.isNil())
        m_uniformsValues.erase(name);
    else
        m_uniformsValues[name] = value;
    // Each set or removal of such a uniform asks for a rebuild, even when it already had a value
    // and the defines come out the same.
    if (m_uniformNeedsRecompile.count(name))
        m_needsRecompile = true;
}

void ZVShaderEffect::setLocation(int location, const QString& attribute)
{
    // The location table is read by bindAttributes just before linking, so a new location reaches
    // the program at its next build.
    m_attributesNames.insert(attribute);
    if (location < 0)
        m_attributesLocations.erase(attribute);
    else
        m_attributesLocations[attribute] = location;
    if (m_attributesNeedsRecompile.count(attribute))
        m_needsRecompile = true;
}

platform::Value ZVShaderEffect::valueForUniform(const QString& name) const
{
    const auto found = m_uniformsValues.find(name);
    return found == m_uniformsValues.end() ? platform::Value() : found->second;
}

// ---- Defines and building

QString ZVShaderEffect::defines() const
{
    // The text comes from the virtual appendDefinesTo, so a subclass can add lines of its own.
    QString text;
    appendDefinesTo(text);
    return text;
}

void ZVShaderEffect::appendDefinesTo(QString& defines) const
{
    // Defined as nothing, the qualifiers vanish from the source: "uniform mediump float x;" is
    // compiled as "uniform float x;".
    defines += QStringLiteral("#define mediump\n#define lowp\n#define highp\n");
    // The sets are sorted, so the same settings give the same text. A flagged attribute "a_color"
    // with a location adds "#define A_COLOR"; without a location it adds nothing.
    for (const QString& name : m_attributesNeedsRecompile)
        if (m_attributesLocations.count(name))
            defines += QStringLiteral("#define ") + name.toUpper() + u'\n';
    for (const QString& name : m_uniformNeedsRecompile)
        if (m_uniformsValues.count(name))
            defines += QStringLiteral("#define ") + name.toUpper() + u'\n';
}

void ZVShaderEffect::updateLocationForUniform(const QString& name)
{
    // Noted even when GL answers -1, so a name the program does not use is not asked for again on
    // every draw.
    m_uniformsLookedUp.insert(name);
    const GLint location = glGetUniformLocation(m_program, name.toUtf8().constData());
    if (location >= 0)
        m_uniformsLocation[name] = location;
}

void ZVShaderEffect::bindAttributes()
{
    static const char* const builtIn[] = {"a_position", "a_normal", "a_color", "a_texcoord0", "a_texcoord1", "a_texcoord2"};
    for (GLuint location = 0; location < 6; ++location)
        glBindAttribLocation(m_program, location, builtIn[location]);
    // These follow the built-in names, so a table entry for one of them wins: "a_color" at 7
    // replaces its location 2.
    for (const auto& [name, location] : m_attributesLocations)
        glBindAttribLocation(m_program, GLuint(location), name.toUtf8().constData());
}

void ZVShaderEffect::bindUniforms()
{
    // Uniform locations exist only after a successful link, which is why compileShader comes here
    // last.
    for (const QString& name : {kMVP, kProjection, kModelview, kNormal})
        updateLocationForUniform(name);
    for (const auto& entry : m_uniformsValues)
        updateLocationForUniform(entry.first);
}

bool ZVShaderEffect::compileShader()
{
    // The old program goes first, so a failed build leaves m_program at 0 rather than at a program
    // made from outdated settings.
    if (m_program) {
        glDeleteProgram(m_program);
        m_program = 0;
    }
    // A new program has its own locations and fresh uniforms. A last-sent value kept from the old
    // one would make uniform() hold back a value the new program has not received.
    m_uniformsLocation.clear();
    m_uniformsLookedUp.clear();
    m_currentUniformsValues.clear();

    // Both shaders get the same prefix, so one define can switch code in the vertex and the pixel
    // source alike.
    const QString prefix = defines();
    QString log;
    const GLuint pixel = zvgpu::ShaderProgram::compile(GL_FRAGMENT_SHADER, (prefix + m_pixSource).toUtf8(), &log);
    if (!pixel) {
        ZV_ERROR(QStringLiteral("[%1] Failed to compile pix shader : %2").arg(description(), log));
        return false;
    }
    const GLuint vertex = zvgpu::ShaderProgram::compile(GL_VERTEX_SHADER, (prefix + m_vertSource).toUtf8(), &log);
    if (!vertex) {
        // The pixel shader is attached to no program yet, so nothing else would free it.
        glDeleteShader(pixel);
        ZV_ERROR(QStringLiteral("[%1] Failed to compile vertex shader: %2").arg(description(), log));
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, pixel);
    glAttachShader(m_program, vertex);
    // Once attached, the shaders are only marked for deletion here; GL frees them when the program
    // goes.
    glDeleteShader(pixel);
    glDeleteShader(vertex);
    // Attribute bindings take effect at link time, so they have to be made before glLinkProgram.
    bindAttributes();
    glLinkProgram(m_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
        // GL's length counts the closing zero. At least one byte is allocated, so an absent log
        // reads as an empty string.
        QByteArray text(std::max(length, 1), '\0');
        glGetProgramInfoLog(m_program, length, nullptr, text.data());
        ZV_ERROR(QStringLiteral("[%1] Failed to link    vertex shader: %2").arg(description(), QString::fromUtf8(text.constData())));
        // An unlinked program cannot be used: the effect has none until it builds again.
        glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    bindUniforms();
    return true;
}

// ---- Drawing

void ZVShaderEffect::prepareToDraw()
{
    // An m_program of 0 also leads to a build, so after a failure the next draw tries again
    // although m_needsRecompile has been cleared.
    if (!m_needsRecompile && m_program) {
        // glUniform calls act on the current program, so it is made current before the values are
        // sent.
        glUseProgram(m_program);
        updateUniformsValues();
    } else {
        compileShader();
        m_needsRecompile = false;
        if (m_program) {
            glUseProgram(m_program);
            updateUniformsValues();
        } else {
            ZV_ERROR(QStringLiteral("No program for shader %1").arg(description()));
        }
    }
    setupBlending();
}

GLint ZVShaderEffect::uniformForName(const QString& name) const
{
    const auto found = m_uniformsLocation.find(name);
    return found == m_uniformsLocation.end() ? -1 : found->second;
}

int ZVShaderEffect::uniformTypeForNumber(const platform::Value& number) const
{
    const char type = number.typeCode();
    return type == 'f' || type == 'd' ? UniformTypeFloat : UniformTypeInteger;
}

int ZVShaderEffect::uniformTypeForName(const QString& name) const
{
    const platform::Value value = valueForUniform(name);
    if (value.isNumber())
        return uniformTypeForNumber(value);
    if (value.isList()) {
        const platform::ValueList& list = value.toList();
        // The last element alone decides: 1, 2, 3.5 goes out as floats, while 1.5, 2 goes out as
        // ints. An empty list counts as an integer array.
        return !list.empty() && list.back().isNumber() && uniformTypeForNumber(list.back()) == UniformTypeFloat
                   ? UniformTypeFloatArray
                   : UniformTypeIntegerArray;
    }
    if (value.objectAs<ZVGPUTexture2D>())
        return UniformTypeTexture;
    if (value.objectAs<ZVGPUVector>())
        return UniformTypeVector;
    return UniformTypeNone;
}

bool ZVShaderEffect::uniform(const QString& name, const platform::Value& changedValue)
{
    // A name with nothing recorded counts as changed. The value is recorded here before it is
    // sent, so a caller that gets true has to send it.
    const auto found = m_currentUniformsValues.find(name);
    if (found != m_currentUniformsValues.end() && found->second == changedValue)
        return false;
    m_currentUniformsValues[name] = changedValue;
    return true;
}

void ZVShaderEffect::updateUniformsValues()
{
    // GL multiplies column vectors, so the model-view matrix, on the right, is applied first.
    const QMatrix4x4 mvp = m_transform.projectionMatrix * m_transform.modelviewMatrix;
    const QMatrix3x3 normal = m_transform.normalMatrix();
    const struct {
        const QString& name;
        const float* values;
        int count;
    } matrices[] = {
        {kMVP, mvp.constData(), 16},
        {kModelview, m_transform.modelviewMatrix.constData(), 16},
        {kProjection, m_transform.projectionMatrix.constData(), 16},
        {kNormal, normal.constData(), 9},
    };
    for (const auto& matrix : matrices) {
        const GLint location = uniformForName(matrix.name);
        // The location is tested first; otherwise uniform() would record as sent a matrix the
        // program has no place for.
        if (location < 0 || !uniform(matrix.name, platform::Value(bytesOf(matrix.values, matrix.count))))
            continue;
        // Qt stores these matrices column by column, the order GL expects, hence no transpose.
        if (matrix.count == 16)
            glUniformMatrix4fv(location, 1, GL_FALSE, matrix.values);
        else
            glUniformMatrix3fv(location, 1, GL_FALSE, matrix.values);
    }

    for (const auto& [name, value] : m_uniformsValues) {
        // A uniform first given a value after the program was built is looked up here.
        if (!m_uniformsLookedUp.count(name))
            updateLocationForUniform(name);
        const GLint location = uniformForName(name);
        if (location >= 0)
            sendUniform(name, location, value);
    }
}

void ZVShaderEffect::sendUniform(const QString& name, GLint location, const platform::Value& value)
{
    // The type is looked up by name, so value must be the one the table holds under that name.
    const int type = uniformTypeForName(name);
    if (type == UniformTypeTexture) {
        // The binding is the context's, which other drawing changes: it is made every
        // time; the sampler's unit is the program's, sent when it changes.
        const std::shared_ptr<ZVGPUTexture2D> texture = value.objectAs<ZVGPUTexture2D>();
        const GLint unit = unitForName(name);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        texture->_waitForWriting();
        glBindTexture(GL_TEXTURE_2D, texture->name());
        if (uniform(name, value))
            glUniform1i(location, unit);
        // Unit 0 is made active again because texture calls that choose no unit act on the active
        // one.
        glActiveTexture(GL_TEXTURE0);
        return;
    }
    // uniform() comes second, so a value of an unsupported kind is not recorded as sent.
    if (type == UniformTypeNone || !uniform(name, value))
        return;
    switch (type) {
    case UniformTypeInteger: glUniform1i(location, GLint(value.toInt())); break;
    case UniformTypeFloat: glUniform1f(location, value.toFloat()); break;
    case UniformTypeVector: {
        const std::shared_ptr<ZVGPUVector> vector = value.objectAs<ZVGPUVector>();
        // Sent as count() separate floats: a vector of 3 needs a uniform declared as a float
        // array, since GL refuses this call for a vec3.
        glUniform1fv(location, GLsizei(vector->count()), vector->values().data());
        break;
    }
    case UniformTypeIntegerArray: {
        // GL reads packed GLints, so the elements are copied out first; a real number among them
        // goes through toInt.
        std::vector<GLint> values;
        for (const platform::Value& element : value.toList())
            values.push_back(GLint(element.toInt()));
        glUniform1iv(location, GLsizei(values.size()), values.data());
        break;
    }
    case UniformTypeFloatArray: {
        std::vector<GLfloat> values;
        for (const platform::Value& element : value.toList())
            values.push_back(element.toFloat());
        glUniform1fv(location, GLsizei(values.size()), values.data());
        break;
    }
    default: break;
    }
}

QString ZVShaderEffect::description() const
{
    return m_label.isEmpty() ? Object::description() : Object::description() + u' ' + m_label;
}

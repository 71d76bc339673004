/*
 * Supplies the two halves of a blur-based filter: a throwaway blur filter makes the second
 * picture, and the caller's filter is then drawn with it on texture unit 1.
 */
#include <ZVGraphicsKit/ZVGPUKit/Blur/detail/BlurredPass.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GLErrorCheck.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Programs/ProgramUseLock.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

namespace zvgpu {

std::shared_ptr<ZVGPUImage> blurredInput(const std::shared_ptr<ZVGPUImage>& input, float radius)
{
    const std::shared_ptr<ZVGPUFilter> blur = ZVGPUFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    if (!blur)
        return nullptr;
    // Defaults come first so that they cannot replace the radius and input set below.
    blur->setDefaults();
    blur->setValueForKey(platform::Value(radius), u"inputRadius");
    blur->setInputImage(input);
    std::shared_ptr<ZVGPUImage> blurred = blur->outputImage();
    blur->setInputImage(nullptr);
    return blurred;
}

std::shared_ptr<ZVGPUImage> renderWithBlurred(ZVGPUFilter& filter, const std::shared_ptr<ZVGPUImage>& blurred)
{
    // One bracket around binding the second texture and the pass, so that with the GPU
    // lock on no other pass changes unit 1 in between.
    GPUScope scope;
    glActiveTexture(GL_TEXTURE1);
    // Waits on the blurred texture's pending writing before the pass samples it.
    if (blurred && blurred->texture())
        blurred->texture()->_waitForWriting();
    glBindTexture(GL_TEXTURE_2D, blurred ? blurred->textureName() : 0);
    // Back to unit 0, so that later texture binds do not replace the blurred picture on unit 1.
    glActiveTexture(GL_TEXTURE0);

    const GLuint program = filter.program();
    if (program != 0) {
        // Uniform values belong to the program object, which contexts of one share group have in
        // common, so setting them is serialised per program.
        std::lock_guard use(ProgramUseLock::forProgram(program));
        glUseProgram(program);
        const GLint location = glGetUniformLocation(program, "blurredSampler");
        // The location is -1 when the linked program has no active uniform of that name.
        if (location >= 0)
            glUniform1i(location, 1);
        glUseProgram(0);
    }
    std::shared_ptr<ZVGPUImage> result = filter._renderImage(filter.inputImage(), program, filter.parameters());

    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    ZV_GL_CHECK();
    return result;
}

}  // namespace zvgpu

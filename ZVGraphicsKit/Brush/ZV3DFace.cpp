/*
 * Describes the face class to the platform's object system, built once.
 */
#include <ZVGraphicsKit/Brush/ZV3DFace.h>

const platform::ClassInfo& ZV3DFace::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZV3DFace, platform::Object>("ZV3DFace").build();
    return info;
}

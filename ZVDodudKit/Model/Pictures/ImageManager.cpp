#include <ZVDodudKit/Model/Pictures/ImageManager.h>

const platform::ClassInfo& ImageManager::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ImageManager, platform::Object>("ImageManager").build();
    return info;
}

/*
 * Runs the kit's registrations under a once-flag, the foundation's ahead of its own: picture and
 * gradient classes first, then the coders of the XML format. A thread that arrives while another
 * is still inside waits for it, so whoever returns finds the registrations done.
 */
#include <ZVGraphicsKit/ZVGraphicsKitInitialize.h>

#include <ZVGraphicsKit/Coding/ZVXMLArchiver+GraphicsKitAdditions.h>
#include <ZVGraphicsKit/Coding/ZVXMLUnarchiver+GraphicsKitAdditions.h>
#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVMemoryBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>
#include <ZVGraphicsKit/PDF/ZVPDFImageRep.h>

#include <ZVFoundation/ZVFoundationInitialize.h>

#include <Platform/Core/ClassRegistry.h>

#include <mutex>

void ZVGraphicsKitInitialize()
{
    static std::once_flag once;
    // Should a registration throw, the flag stays unset and the exception reaches the caller; the
    // next call then runs the whole list again from the foundation on.
    std::call_once(once, [] {
        ZVFoundationInitialize();

        // Pictures and their stored representations.
        platform::registerClass<ZVImage>();
        platform::registerClass<ZVFileBitmapImageRep>();
        platform::registerClass<ZVMemoryBitmapImageRep>();
        platform::registerClass<ZVLayeredBitmapImageRep>();
        platform::registerClass<ZVPDFImageRep>();
        ZVLayeredBitmapLayer::registerXMLClassName();

        // Gradients and their stops.
        platform::registerClass<ZVGradient>();
        platform::registerClass<ZVColorStop>();

        // The graphics values of the XML format: encoders, decoders, the element-name
        // lookup and the colour-profile side files.
        GraphicsKitAdditions::loadArchiverAdditions();
        GraphicsKitAdditions::loadUnarchiverAdditions();
    });
}

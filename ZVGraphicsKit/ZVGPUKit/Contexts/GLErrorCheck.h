#pragma once

// Logs a pending GL error at WARN as "OpenGL error 0x%04X", only while the logging
// threshold is INFO or below (asking GL for its error stalls the pipeline). The error is
// cleared either way only when it was asked for.

#include <Platform/GL/GL.h>
#include <ZVFoundation/Logging/ZVLog.h>

#define ZV_GL_CHECK()                                                                           \
    do {                                                                                        \
        if (zvLoggingLevel() <= ZVLogLevelInfo) {                                               \
            const GLenum zvGLError = glGetError();                                              \
            if (zvGLError != GL_NO_ERROR)                                                       \
                ZV_WARN(QStringLiteral("OpenGL error 0x%1")                                    \
                            .arg(QString::number(zvGLError, 16).toUpper().rightJustified(4, QLatin1Char('0')))); \
        }                                                                                       \
    } while (0)

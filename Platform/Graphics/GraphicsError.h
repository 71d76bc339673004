#pragma once

// The error domain and codes of the drawing layer.

#include <QString>

namespace platform {

inline const QString GraphicsErrorDomain = QStringLiteral("platform.graphics");

enum GraphicsErrorCode : int {
    GraphicsErrorInvalidSize = 1,        // a bitmap or page size that cannot be made
    GraphicsErrorOutOfMemory = 2,        // the pixels could not be allocated
    GraphicsErrorCannotWrite = 3,        // a PDF file could not be written
    GraphicsErrorInvalidDocument = 4,    // PDF data or a PDF file that cannot be read
    GraphicsErrorInvalidImage = 5,       // a picture that cannot become a drawing target
};

}  // namespace platform

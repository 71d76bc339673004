#include <Application/Documents/Files/TFFileIOError.h>

TFFileIOError TFFileIOError::fileIOError(qint32 code, const QString& path, const QString& description)
{
    // The kit's error reads errno first thing; the description is the document's own.
    ZVFileIOError error = ZVFileIOError::fileIOError(code, path);
    if (!description.isNull())
        error = error.withLocalizedDescription(description);
    return TFFileIOError(error.domain(), error.code(), error.userInfo());
}

#pragma once

// The document-level file error: the domain and codes of ZVFileIOError (a folder that
// cannot be made is -1001, ...), the path, the thread's system error of the moment as
// the underlying error when there is one, and a failure reason that ends with the
// file's name in parentheses.

#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/Error.h>

#include <QString>

class TFFileIOError : public platform::Error {
public:
    // `description`, when not null, becomes the error's localized description. Reads
    // errno of the calling thread as it stands.
    static TFFileIOError fileIOError(qint32 code, const QString& path, const QString& description = QString());

private:
    using platform::Error::Error;
};

#pragma once

// The error handed back when a file operation fails: the path, a code saying which
// kind of operation failed, the thread's system error of the moment as the underlying
// error, and a failure reason that ends with the file's name in parentheses.

#include <Platform/Core/Error.h>

inline const QString ZVFileIOErrorDomain = QStringLiteral("com.zorvane.fileio");

enum ZVFileIOErrorCode : qint32 {
    ZVFileIOErrorCreateFolder = -1001,
    ZVFileIOErrorRemoveItem = -1002,
    ZVFileIOErrorMoveItem = -1003,
    ZVFileIOErrorWriteData = -1004,
    ZVFileIOErrorCopyFile = -1005,
    ZVFileIODamagedData = -1006,
    ZVFileIOErrorAccessFolder = -1007,
};

class ZVFileIOError : public platform::Error {
public:
    // `message` may be null. Reads errno of the calling thread as it stands.
    static ZVFileIOError fileIOError(qint32 code, const QString& path, const QString& message = QString());

    // A copy that tells the user `description` in place of the generic text naming the
    // domain and code.
    ZVFileIOError withLocalizedDescription(const QString& description) const;

private:
    using platform::Error::Error;
};
